#!/usr/bin/env python3
"""The registration of a GoogleTest program's tests (cmake/list_test_suites.cmake)
on planted listings: which CTest tests each gives, with which filter, by suite,
by row of a value-parameterised table, or by case.

    list_test_suites_test.py
"""

import os
import re
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "list_test_suites.cmake")

PLAIN = "Plain.\n  First\n  Second\n"
TABLE = ("Winds/Turns.\n  Flies/Turn30  # GetParam() = 30\n  Flies/Turn180  # GetParam() = 180\n"
         "  Judged/Turn30  # GetParam() = 30\n")
TYPED = "Kinds/Typed/0.  # TypeParam = int\n  Holds\n  Keeps\nKinds/Typed/1.  # TypeParam = float\n  Holds\n"
LAST = "Last.\n  Only\n"

# (case, listing, one test per case, the tests as "name filter")
CASES = [
    ("one test per suite", PLAIN + LAST, False, ["p.Plain Plain.*", "p.Last Last.*"]),
    ("a table's rows a test each", TABLE, False,
     ["p.Winds/Turns.Flies/Turn30 Winds/Turns.Flies/Turn30",
      "p.Winds/Turns.Flies/Turn180 Winds/Turns.Flies/Turn180",
      "p.Winds/Turns.Judged/Turn30 Winds/Turns.Judged/Turn30"]),
    ("tables between suites, the last suite kept", PLAIN + TABLE + TYPED + LAST, False,
     ["p.Plain Plain.*", "p.Winds/Turns.Flies/Turn30 Winds/Turns.Flies/Turn30",
      "p.Winds/Turns.Flies/Turn180 Winds/Turns.Flies/Turn180",
      "p.Winds/Turns.Judged/Turn30 Winds/Turns.Judged/Turn30",
      "p.Kinds/Typed/0 Kinds/Typed/0.*", "p.Kinds/Typed/1 Kinds/Typed/1.*", "p.Last Last.*"]),
    ("every case a test", PLAIN + TABLE, True,
     ["p.Plain.First Plain.First", "p.Plain.Second Plain.Second",
      "p.Winds/Turns.Flies/Turn30 Winds/Turns.Flies/Turn30",
      "p.Winds/Turns.Flies/Turn180 Winds/Turns.Flies/Turn180",
      "p.Winds/Turns.Judged/Turn30 Winds/Turns.Judged/Turn30"]),
    ("no suites", "", False, ["p.empty -"]),
    ("no suites, every case", "", True, ["p.empty -"]),
]

# Stands in for CTest: prints each test the list adds, with its filter.
DRIVER = """function(add_test name)
  set(filter "-")
  foreach(word IN LISTS ARGN)
    if(word MATCHES "^--gtest_filter=(.*)")
      set(filter "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  message("TEST ${name} ${filter}")
endfunction()
function(set_tests_properties)
endfunction()
include([==[%s]==])
"""


def registered(folder, listing, each_case, status=0):
    program = os.path.join(folder, "program")
    with open(os.path.join(folder, "listing.txt"), "w") as f:
        f.write(listing)
    with open(program, "w") as f:
        f.write('cat "%s"\nexit %d\n' % (os.path.join(folder, "listing.txt"), status))
    tests_file = os.path.join(folder, "tests.cmake")
    if os.path.exists(tests_file):
        os.remove(tests_file)
    driver = os.path.join(folder, "driver.cmake")
    with open(driver, "w") as f:
        f.write(DRIVER % SCRIPT)
    run = subprocess.run(
        ["cmake", "-DAV_PROGRAM=" + program, "-DAV_PREFIX=p", "-DAV_RUNNER=sh", "-DAV_PROPERTIES=LABELS;x",
         "-DAV_TESTS_FILE=" + tests_file, "-DAV_INCLUDE_FILE=" + driver,
         "-DAV_EACH_CASE=" + ("ON" if each_case else "OFF"), "-P", driver],
        capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise AssertionError("cmake failed:\n" + run.stdout + run.stderr)
    return re.findall(r"^TEST (.*)$", run.stdout + run.stderr, re.M)


class ListTestSuites(unittest.TestCase):
    def test_listings(self):
        with tempfile.TemporaryDirectory() as folder:
            for case, listing, each_case, expected in CASES:
                with self.subTest(case):
                    self.assertEqual(registered(folder, listing, each_case), expected)

    def test_a_failed_listing_is_a_failing_test(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(registered(folder, PLAIN, False, status=1), ["p.list -"])


if __name__ == "__main__":
    unittest.main()
