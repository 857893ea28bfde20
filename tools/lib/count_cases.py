#!/usr/bin/env python3
"""Counts the test cases of ctest runs, case by case.

    count_cases.py LABEL CTEST_JUNIT REPORTS_DIR [LABEL CTEST_JUNIT REPORTS_DIR ...]

CTEST_JUNIT is what `ctest --output-junit` wrote: one entry per ctest test. REPORTS_DIR holds
the GoogleTest reports the entries wrote (ENTRY.xml, from GTEST_OUTPUT). An entry with a report
counts each of its cases; an entry without one (a script, or a test program that ended before
writing it) counts as one case. An entry that failed although its report shows no failing case
(a crash after the last case, a time limit, a failing wrapper) adds one failure of its own.

Prints each failing case, then "N skipped" when some were, and last "N passed, N failed".
Exits 0 when nothing failed, 1 otherwise.
"""
import os
import sys
import xml.etree.ElementTree as ET


def ctest_entries(junit_file):
    """(name, failed) for each ctest entry, or None when ctest left no readable results."""
    try:
        root = ET.parse(junit_file).getroot()
    except (OSError, ET.ParseError):
        return None
    entries = []
    for case in root.iter("testcase"):
        status = case.get("status", "")
        failed = (case.find("failure") is not None or case.find("error") is not None
                  or status not in ("run", "disabled"))
        if status == "disabled":
            continue
        entries.append((case.get("name", "?"), failed))
    return entries


def report_cases(report_file):
    """(name, outcome) for each case of a GoogleTest report, outcome one of passed, failed,
    skipped; None when there is no readable report."""
    if not os.path.isfile(report_file):
        return None
    try:
        root = ET.parse(report_file).getroot()
    except ET.ParseError:
        return None
    cases = []
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":  # DISABLED_ cases
            continue
        name = case.get("classname", "?") + "." + case.get("name", "?")
        if case.find("failure") is not None:
            outcome = "failed"
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            outcome = "skipped"
        else:
            outcome = "passed"
        cases.append((name, outcome))
    return cases


def count(label, junit_file, reports_dir, totals, failures):
    entries = ctest_entries(junit_file)
    if entries is None:
        totals["failed"] += 1
        failures.append(f"{label}: ctest gave no results")
        return
    for entry, entry_failed in entries:
        cases = report_cases(os.path.join(reports_dir, entry + ".xml"))
        if cases is None:
            if entry_failed:
                totals["failed"] += 1
                failures.append(f"{label}/{entry} (the whole entry: no report of its cases)")
            else:
                totals["passed"] += 1
            continue
        for name, outcome in cases:
            totals[outcome] += 1
            if outcome == "failed":
                failures.append(f"{label}/{entry}: {name}")
        if entry_failed and not any(outcome == "failed" for _, outcome in cases):
            totals["failed"] += 1
            failures.append(f"{label}/{entry} (the entry failed after its cases passed)")


def main(args):
    if not args or len(args) % 3 != 0:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    failures = []
    for i in range(0, len(args), 3):
        count(args[i], args[i + 1], args[i + 2], totals, failures)
    for failure in failures:
        print("FAILED " + failure)
    if totals["skipped"]:
        print(f"{totals['skipped']} skipped")
    print(f"{totals['passed']} passed, {totals['failed']} failed")
    return 1 if totals["failed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
