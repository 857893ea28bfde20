#!/usr/bin/env python3
"""tools/lib/count_cases.py on small sample runs: what counts as passed, failed and skipped,
and the exit status that makes tools/test fail."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

import case_report

ROOT = pathlib.Path(__file__).resolve().parents[2]
COUNT = ROOT / "tools" / "lib" / "count_cases.py"


def junit(entries):
    """ctest's --output-junit file for (name, status, child element or None) entries."""
    cases = "".join(
        f'<testcase name="{name}" classname="{name}" status="{status}">{child or ""}</testcase>'
        for name, status, child in entries)
    return f'<?xml version="1.0" encoding="UTF-8"?><testsuite tests="{len(entries)}">{cases}</testsuite>'


def report(cases):
    """A GoogleTest report for (suite.name, outcome) cases, as GoogleTest 1.12 writes them."""
    body = ""
    for full, outcome in cases:
        suite, name = full.split(".")
        if outcome == "passed":
            body += f'<testcase name="{name}" status="run" result="completed" classname="{suite}" />'
        elif outcome == "failed":
            body += (f'<testcase name="{name}" status="run" result="completed" classname="{suite}">'
                     '<failure message="x.cpp:1 Failure" type="" /></testcase>')
        elif outcome == "skipped":
            body += (f'<testcase name="{name}" status="run" result="skipped" classname="{suite}">'
                     '<skipped message="not here" /></testcase>')
        elif outcome == "disabled":
            body += f'<testcase name="{name}" status="notrun" result="suppressed" classname="{suite}" />'
    return f'<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="s">{body}</testsuite></testsuites>'


class CountCases(unittest.TestCase):
    def count(self, entries, reports):
        """(exit code, printed lines) for one labelled run of ctest entries and their reports."""
        with tempfile.TemporaryDirectory(prefix="vl-count.") as folder:
            folder = pathlib.Path(folder)
            (folder / "ctest.xml").write_text(junit(entries))
            (folder / "reports").mkdir()
            for entry, cases in reports.items():
                (folder / "reports" / f"{entry}.xml").write_text(report(cases))
            run = subprocess.run(
                [sys.executable, str(COUNT), "run", str(folder / "ctest.xml"),
                 str(folder / "reports")], capture_output=True, text=True)
            return run.returncode, run.stdout.splitlines()

    def test_every_case_of_a_passing_run_counts_and_the_exit_is_zero(self):
        code, lines = self.count(
            [("logic", "run", None), ("imports", "run", None)],
            {"logic": [("A.one", "passed"), ("A.two", "passed"), ("B.three", "passed"),
                       ("B.DISABLED_four", "disabled")]})
        self.assertEqual(lines, ["4 passed, 0 failed"])  # three cases and the script entry
        self.assertEqual(code, 0)

    def test_a_failing_case_is_named_and_the_exit_is_not_zero(self):
        code, lines = self.count(
            [("logic", "fail", '<failure message="Failed"/>')],
            {"logic": [("A.one", "passed"), ("A.two", "failed")]})
        self.assertEqual(lines, ["FAILED run/logic: A.two", "1 passed, 1 failed"])
        self.assertEqual(code, 1)

    def test_an_entry_with_an_error_counts_as_failed(self):
        code, lines = self.count(
            [("windows", "run", '<error message="Timeout"/>'), ("logic", "run", None)], {})
        self.assertEqual(lines, ["FAILED run/windows (the whole entry: no report of its cases)",
                                 "1 passed, 1 failed"])
        self.assertEqual(code, 1)

    def test_a_crash_after_the_last_case_counts_as_a_failure(self):
        code, lines = self.count(
            [("window", "fail", '<failure message="Exception: SegFault"/>')],
            {"window": [("W.one", "passed"), ("W.two", "passed")]})
        self.assertEqual(lines, ["FAILED run/window (the entry failed after its cases passed)",
                                 "2 passed, 1 failed"])
        self.assertEqual(code, 1)

    def test_skipped_cases_are_counted_as_skipped_not_passed(self):
        code, lines = self.count(
            [("windows", "run", None)],
            {"windows": [("T.one", "passed"), ("T.two", "skipped"), ("T.three", "skipped")]})
        self.assertEqual(lines, ["2 skipped", "1 passed, 0 failed"])
        self.assertEqual(code, 0)

    def test_a_case_with_only_a_skipped_element_counts_as_skipped(self):
        # Other writers of the GoogleTest form (and older GoogleTest) mark a skipped case with
        # its <skipped> element alone, its result left as "completed".
        with tempfile.TemporaryDirectory(prefix="vl-count.") as folder:
            folder = pathlib.Path(folder)
            (folder / "ctest.xml").write_text(junit([("windows", "run", None)]))
            (folder / "reports").mkdir()
            (folder / "reports" / "windows.xml").write_text(
                '<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="T">'
                '<testcase name="one" status="run" result="completed" classname="T" />'
                '<testcase name="two" status="run" result="completed" classname="T">'
                '<skipped message="not here" /></testcase></testsuite></testsuites>')
            run = subprocess.run(
                [sys.executable, str(COUNT), "run", str(folder / "ctest.xml"),
                 str(folder / "reports")], capture_output=True, text=True)
        self.assertEqual(run.stdout.splitlines(), ["1 skipped", "1 passed, 0 failed"])
        self.assertEqual(run.returncode, 0)

    def test_a_run_without_ctest_results_fails(self):
        with tempfile.TemporaryDirectory(prefix="vl-count.") as folder:
            run = subprocess.run(
                [sys.executable, str(COUNT), "run", f"{folder}/missing.xml", folder],
                capture_output=True, text=True)
        self.assertEqual(run.stdout.splitlines(),
                         ["FAILED run: ctest gave no results", "0 passed, 1 failed"])
        self.assertEqual(run.returncode, 1)

    def test_tools_test_ends_with_the_count_so_that_its_exit_is_the_counts(self):
        # tools/test runs under `set -e` and the count is its last command, so a count that
        # exits 1 fails the whole command.
        lines = [line for line in (ROOT / "tools" / "test").read_text().splitlines()
                 if line.strip() and not line.lstrip().startswith("#")]
        last_command = " ".join(lines[lines.index(next(
            line for line in lines if "count_cases.py" in line)):])
        self.assertIn("count_cases.py", last_command)
        self.assertNotIn("||", last_command)
        self.assertIn("set -eu", lines[:3])


if __name__ == "__main__":
    case_report.main()
