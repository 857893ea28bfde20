"""Runs the unittest cases of a test script and, when GTEST_OUTPUT asks for a report
("xml:PATH", as ctest gives every entry here), writes one in GoogleTest's XML form, so that
tools/test counts each case of the script, not the script as one.

    import case_report
    ...
    if __name__ == "__main__":
        case_report.main()
"""
import os
import sys
import unittest
import xml.etree.ElementTree as ET


class _Recorder(unittest.TextTestResult):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.outcomes = []  # (test, "passed" | "failed" | "skipped", text)

    def addSuccess(self, test):
        super().addSuccess(test)
        self.outcomes.append((test, "passed", ""))

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.outcomes.append((test, "failed", self._exc_info_to_string(err, test)))

    def addError(self, test, err):
        super().addError(test, err)
        self.outcomes.append((test, "failed", self._exc_info_to_string(err, test)))

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.outcomes.append((subtest, "failed", self._exc_info_to_string(err, test)))

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self.outcomes.append((test, "skipped", reason))


def _write_report(path, outcomes):
    suites = ET.Element("testsuites")
    by_class = {}
    for test, outcome, text in outcomes:
        cls = type(test).__name__
        if cls not in by_class:
            by_class[cls] = ET.SubElement(suites, "testsuite", name=cls)
        case = ET.SubElement(by_class[cls], "testcase", classname=cls,
                             name=test._testMethodName, status="run",
                             result="skipped" if outcome == "skipped" else "completed")
        if outcome == "failed":
            ET.SubElement(case, "failure", message=text.splitlines()[-1] if text else "")
        elif outcome == "skipped":
            ET.SubElement(case, "skipped", message=text)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    ET.ElementTree(suites).write(path, encoding="utf-8", xml_declaration=True)


def main():
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
    runner = unittest.TextTestRunner(verbosity=2, resultclass=_Recorder)
    result = runner.run(suite)
    output = os.environ.get("GTEST_OUTPUT", "")
    if output.startswith("xml:"):
        _write_report(output[len("xml:"):], result.outcomes)
    sys.exit(0 if result.wasSuccessful() else 1)
