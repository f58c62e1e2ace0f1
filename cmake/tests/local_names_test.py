#!/usr/bin/env python3
"""The build's check of file-local names (cmake/local_names.py) on planted
sources: a table of pairs that must fail and pairs that must pass, sources
kept alone, and the build tree's own manifest with planted clashes.

    local_names_test.py [BUILD_DIR]
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "local_names.py")
BUILD_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else None

# (case, first source, second source, the clashes named: "kind name" each)
CASES = [
    ("overloads in anonymous namespaces",
     "namespace nc {\nnamespace {\nvoid press(std::size_t row) {}\n}  // namespace\n}\n",
     "namespace nc {\nnamespace {\nvoid press(int line)\n{\n}\n}\n}\n", ["function nc::press"]),
    ("static functions at file level",
     "static int to_int(const char* s) { return 0; }\n",
     "static long to_int(std::string_view s) { return 1; }\n", ["function to_int"]),
    ("a template and a static function",
     "namespace gp { namespace { template <typename T>\nT approach(T v) { return v; } } }\n",
     "namespace gp {\nstatic double approach(double a, double b) { return a; }\n}\n", ["function gp::approach"]),
    ("a named namespace inside an anonymous one",
     "namespace { namespace detail { bool all_linked() { return true; } } }\n",
     "namespace {\nnamespace detail {\nbool all_linked(int) { return false; }\n}\n}\n", ["function detail::all_linked"]),
    ("declared first, defined later",
     "namespace nc {\nnamespace {\nstd::string trimmed(std::string_view);\n}\n"
     "std::string trimmed(std::string_view s) { return std::string(s); }\n}\n",
     "namespace nc { namespace { std::string trimmed(const char* s) { return s; } } }\n", ["function nc::trimmed"]),
    ("one name in two named namespaces",
     "namespace gp { namespace { void rebuild() {} } }\n",
     "namespace nc { namespace { void rebuild() {} } }\n", []),
    ("member functions and functions other sources see",
     "namespace nc {\nint Row::press(int x) { return x; }\nvoid press(double) {}\n"
     "namespace {\nstruct Keys { static void press(int); void rebuild() {} };\n}\n}\n",
     "namespace nc { namespace { void rebuild(int) {} } static void helper() {} }\n", []),
    ("names in comments, literals, directives and macros",
     "// static void wind_text(int)\n#define wind_text(x) x\nconst char* k = \"static void wind_text(\";\n"
     "const char* r = R\"x(static void wind_text() { )x\";\nnamespace { TEST_F(Page, wind_text) {} }\n"
     "namespace { void wind_text() {} }\n",
     "/* namespace { void wind_text(int) {} } */\nnamespace nc { void wind_text(int) {} }\n", []),
    ("a variable and a type of one name in anonymous namespaces",
     "namespace { constexpr int kMagic = 3; struct Keys {}; }\n",
     "namespace { constexpr unsigned kMagic = 4; struct Keys { int a; }; }\n",
     ["type Keys", "variable kMagic"]),
    ("types and constants at namespace scope",
     "namespace gp::test {\nenum class Phase : int { a, b };\nconstexpr double kRad = 0.0174;\n"
     "class alignas(8) Frame final : public Base {};\nstatic std::atomic<int> calls;\n"
     "const std::uint32_t kWhite = palette[0], kGreen = palette[1];\n}\n",
     "namespace gp { namespace test {\nstruct Phase { int at; };\nconst double kRad{3.14 / 180};\n"
     "struct [[nodiscard]] Frame { int a; };\nstatic int calls = 0;\nconst std::array<int, 2> kWhite = {1, 2};\n} }\n",
     ["type gp::test::Frame", "type gp::test::Phase", "variable gp::test::calls",
      "variable gp::test::kRad", "variable gp::test::kWhite"]),
    ("the second and later variables of one definition",
     "namespace nc {\nconstexpr double kLowestSpeed = 180, kHighestSpeed = 400;\n"
     "static const char *kFirst = \"a\", *kSecond = f(1, 2);\n}\n",
     "namespace nc {\nconstexpr double kSlowest = 100, kHighestSpeed{340};\n"
     "constexpr auto kPair = std::pair<int, int>{1, 2}, kSecond = g<a, b>(3);\n}\n",
     ["variable nc::kHighestSpeed", "variable nc::kSecond"]),
    ("types and variables another source sees, or declares alike",
     "namespace nc {\nusing C = Colour;\nstruct Keys;\nint Row::count = 0;\nstruct Widget::Impl { int a; };\n"
     "template <> struct hash<Key> { int b; };\nextern int shared;\nint visible = 1;\n"
     "namespace { using K = Keys; }\n}\n",
     "namespace nc {\nusing C = Colour;\nstruct Keys { int k; };\nint Row::count;\nstruct Other::Impl {};\n"
     "template <> struct hash<Key> { int b; };\nint shared = 0;\nnamespace { using K = Keys; }\n}\n"
     "namespace gp { namespace { struct Keys {}; constexpr int visible = 2; } }\n", []),
    ("a struct's variable and members with a type's name",
     "namespace { struct Limits { static constexpr int kTop = 1; } limits; }\n",
     "namespace { struct Speeds { int kTop = 2; }; const Speeds limits2{}; }\n", []),
    ("lambdas and initialisers at file level",
     "namespace {\nconst auto shade = [](int v) { return v; };\nconst int table[] = {1, 2};\n"
     "int call(int v) { return shade(v); }\n}\n",
     "namespace { std::function<int(int)> call_back = [](int v) { return v; }; }\n", []),
]


def run(manifest_lines, root):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as m:
        m.write("".join(manifest_lines))
    try:
        return subprocess.run([sys.executable, SCRIPT, "--manifest", m.name, "--root", root],
                              capture_output=True, text=True, check=False)
    finally:
        os.unlink(m.name)


class PlantedSources(unittest.TestCase):
    def test_table(self):
        with tempfile.TemporaryDirectory() as folder:
            for case, first, second, clash in CASES:
                with self.subTest(case=case):
                    a, b = os.path.join(folder, "a_page.cpp"), os.path.join(folder, "b_page.cpp")
                    for path, text in ((a, first), (b, second)):
                        with open(path, "w") as f:
                            f.write(text)
                    result = run([f"one\t{a};{b}\n"], folder)
                    if not clash:
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertEqual(result.stderr, "")
                    else:
                        self.assertEqual(result.returncode, 1)
                        named = [line.split(" is defined")[0].replace("one: the file-local ", "")
                                 for line in result.stderr.splitlines()]
                        self.assertEqual(named, clash, result.stderr)
                        for line in result.stderr.splitlines():
                            self.assertIn("a_page.cpp, b_page.cpp", line)
                    # Two targets never share a unit.
                    self.assertEqual(run([f"one\t{a}\n", f"two\t{b}\n"], folder).returncode, 0)
                    # A source kept alone shares no unit: its types and
                    # variables may have a neighbour's names; its
                    # functions are still checked.
                    alone = run([f"one\t{a};{b}\t{b}\n"], folder)
                    functions = [c for c in clash if c.startswith("function ")]
                    self.assertEqual(alone.returncode, 1 if functions else 0, alone.stderr)
                    self.assertEqual(len(alone.stderr.splitlines()), len(functions), alone.stderr)

    def test_stamp_only_on_success(self):
        with tempfile.TemporaryDirectory() as folder:
            a, b = os.path.join(folder, "a.cpp"), os.path.join(folder, "b.cpp")
            for path in (a, b):
                with open(path, "w") as f:
                    f.write("static void twice() {}\n")
            manifest, stamp = os.path.join(folder, "m.txt"), os.path.join(folder, "stamp")
            with open(manifest, "w") as f:
                f.write(f"t\t{a};{b}\n")
            args = [sys.executable, SCRIPT, "--manifest", manifest, "--stamp", stamp]
            self.assertEqual(subprocess.run(args, capture_output=True, check=False).returncode, 1)
            self.assertFalse(os.path.exists(stamp))
            with open(b, "w") as f:
                f.write("static void thrice() {}\n")
            self.assertEqual(subprocess.run(args, capture_output=True, check=False).returncode, 0)
            self.assertTrue(os.path.exists(stamp))


@unittest.skipUnless(BUILD_DIR and os.path.exists(os.path.join(BUILD_DIR or "", "local_names.txt")),
                     "no build tree with a batched build")
class BuildTree(unittest.TestCase):
    def test_the_tree_passes_and_a_planted_clash_fails(self):
        with open(os.path.join(BUILD_DIR, "local_names.txt")) as f:
            lines = f.readlines()
        self.assertEqual(run(lines, "/").returncode, 0)
        targets = [line.split("\t")[0] for line in lines]
        self.assertIn("nc_route_pages", targets)
        with tempfile.TemporaryDirectory() as folder:
            planted = os.path.join(folder, "planted_page.cpp")
            with open(planted, "w") as f:
                f.write("namespace nc {\nnamespace {\nvoid press_selection_row(int line) {}\n}\n}\n")
            def plant(line):
                if not line.startswith("nc_route_pages\t"):
                    return line
                fields = line.rstrip("\n").split("\t")
                fields[1] += f";{planted}"
                return "\t".join(fields) + "\n"
            changed = [plant(line) for line in lines]
            result = run(changed, "/")
            self.assertEqual(result.returncode, 1)
            self.assertIn("nc_route_pages: the file-local function nc::press_selection_row", result.stderr)
            self.assertIn("selection_page.cpp", result.stderr)


if __name__ == "__main__":
    unittest.main()
