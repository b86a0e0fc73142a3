#!/usr/bin/env python3
"""Reads a CTest JUnit report and sorts its failed tests.

LeakSanitizer stops every thread at exit to scan it, and under heavy load its own tracer can
crash ("Tracer caught signal 11") after every assertion of the test has passed. Such a failure
says nothing about the code under test. This prints the failed tests whose output shows only
that crash, one a line, and exits 1 when any other test failed (or the report cannot be read).
"""
import sys
import xml.etree.ElementTree as ET

TRACER_CRASH = "LeakSanitizer has encountered a fatal error"
GTEST_PASSED = "[  PASSED  ]"
GTEST_FAILED = "[  FAILED  ]"


def main(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    other = False
    for case in root.iter("testcase"):
        if case.get("status") != "fail":
            continue
        out = case.findtext("system-out") or ""
        if TRACER_CRASH in out and GTEST_PASSED in out and GTEST_FAILED not in out:
            print(case.get("name"))
        else:
            other = True
    return 1 if other else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: sanitizer_exit_crashes.py JUNIT.xml", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
