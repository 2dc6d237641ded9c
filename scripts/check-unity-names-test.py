#!/usr/bin/env python3
"""Tests of scripts/check-unity-names.py on small batches written at test
time: what it must name, and what it must leave alone (the reading is
lexical, so comments, strings, locals, members and overloads by design are
where it could go wrong).

Usage: scripts/check-unity-names-test.py
"""

import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_unity_names", os.path.join(HERE, "check-unity-names.py"))
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


def run_check(batches, *options, headers=()):
    """Writes each batch (a list of (file name, text), in include order) of
    one target into a build folder, and `headers` ((file name, text)) beside
    the sources, and runs the check on it; returns its exit code and what it
    printed."""
    with tempfile.TemporaryDirectory() as folder:
        for name, text in headers:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        unity = os.path.join(folder, "build", "target-unity")
        os.makedirs(unity)
        for index, sources in enumerate(batches):
            includes = []
            for name, text in sources:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
                includes.append(f'#include "../../{name}"\n')
            with open(os.path.join(unity, f"unity_{index}.cxx"), "w", encoding="utf-8") as f:
                f.write("".join(includes))
        printed = io.StringIO()
        with contextlib.redirect_stderr(printed):
            code = check.main(["check-unity-names.py", *options, os.path.join(folder, "build")], root=folder)
        return code, printed.getvalue()


class Named(unittest.TestCase):
    """Each case is a batch of two sources whose names meet: the check fails
    and names the name and both files."""

    CASES = [
        ("one function in two anonymous namespaces",
         "namespace {\nint helper() { return 1; }\n}\n",
         "namespace {\nint helper() { return 2; }\n}\n", "helper"),
        ("overloads that one unit would join",
         "namespace {\nint scaled(int v) { return 2 * v; }\n}\n",
         "namespace {\ndouble scaled(double v) { return 2 * v; }\n}\n", "scaled"),
        ("static functions of one namespace",
         "namespace a {\nstatic void log(int) {}\n}\n",
         "namespace a {\nstatic void log(const char*) {}\n}\n", "log"),
        ("const variables, file-local without a word",
         "namespace a {\nconstexpr int kSize = 3;\n}\n",
         "namespace a {\nconst double kSize = 4;\n}\n", "kSize"),
        ("classes and a template function after a template head",
         "namespace {\ntemplate <typename T> struct Box { T value; };\n}\n",
         "namespace {\ntemplate <typename T>\nT Box(T v) { return v; }\n}\n", "Box"),
        ("enumerators of an unscoped enumeration",
         "namespace {\nenum Side { left, right };\n}\n",
         "namespace {\nconstexpr int right = 1;\n}\n", "right"),
        ("aliases of different types",
         "namespace {\nusing Vec3 = std::array<float, 3>;\n}\n",
         "namespace {\nusing Vec3 = std::array<double, 3>;\n}\n", "Vec3"),
        ("a later declarator of one declaration",
         "namespace {\nint first = 1, second = 2;\n}\n",
         "namespace {\nint second() { return 2; }\n}\n", "second"),
        ("a variable that a later function declares again (-Wshadow)",
         "namespace {\nconstexpr double second = 2.2;\n}\n",
         "void f()\n{\n    const auto second = 3;\n    (void)second;\n}\n", "second"),
        ("a parameter named like an earlier source's variable (-Wshadow)",
         "namespace {\nconst int identity[] = { 1 };\n}\n",
         "void print(const int& identity, int* out) { *out = identity; }\n", "identity"),
        ("a local type named like an earlier source's class (-Wshadow)",
         "namespace {\nstruct Case {\n    int n;\n};\n}\n",
         "void f()\n{\n    struct Case {\n        int m;\n    };\n}\n", "Case"),
        ("a header's class that an earlier source's class hides",
         "namespace ov {\nnamespace {\nclass TestDevice {};\n}\n}\n",
         "using namespace ov;\nauto make() { return TestDevice(); }\n", "TestDevice"),
        ("a function called by a later source that means a header's",
         "namespace a {\nnamespace {\nfloat dot(const float* x, const float* y) { return x[0] * y[0]; }\n}\n}\n",
         "namespace a {\nfloat length(const Vec& v) { return dot(v, v); }\n}\n", "dot"),
        ("names of two namespaces that a using-directive makes meet",
         "namespace a::b {\nnamespace {\nclass Recorder {};\n}\n}\n",
         "using namespace a::b;\nnamespace {\nclass Recorder {};\n}\n", "Recorder"),
    ]

    def test_names_both_files(self):
        for title, first, second, name in self.CASES:
            with self.subTest(title):
                code, printed = run_check([[("First.cpp", first), ("Second.cpp", second)]])
                self.assertEqual(code, 1, printed)
                self.assertIn(f"'{name}'", printed)
                self.assertIn("First.cpp:", printed)
                self.assertIn("Second.cpp:", printed)


class LeftAlone(unittest.TestCase):
    """Each case is a batch of two sources that compile together: the check
    passes and prints nothing."""

    CASES = [
        ("names in comments, strings and preprocessor lines",
         "namespace {\nint helper() { return 1; }\n}\n",
         '// int helper() is in the other file\n/* static int helper(); */\n'
         'const char* text = "namespace { int helper(); }";\n'
         'const char* raw = R"x(static int helper();)x";\n#define HELPER static int helper();\n'
         "const int separated = 1'000;\nconst char quote = '\"';\n"),
        ("functions of other files with external linkage",
         "int helper() { return 1; }\n", "int helper(int v) { return v; }\n"),
        ("file-local names of different namespaces",
         "namespace a {\nnamespace {\nint helper() { return 1; }\n}\n}\n",
         "namespace b {\nnamespace {\nint helper() { return 2; }\n}\n}\n"),
        ("locals and types inside tests and functions",
         "TEST(A, B)\n{\n    struct Case {\n        int n;\n    };\n    int count = 0;\n}\n",
         "TEST(A, C)\n{\n    struct Case {\n        int m;\n    };\n    int count = 1;\n}\n"),
        ("members that share a name with an earlier file-local variable",
         "namespace {\nint count = 0;\n}\n",
         "struct Counter {\n    int count = 0;\n    int next() { return ++count; }\n};\n"),
        ("pointers to const and inline variables, which are not file-local",
         "namespace a {\nconst char* name = \"a\";\ninline constexpr int kSize = 1;\n}\n",
         "namespace a {\nconst char* name2 = name;\ninline constexpr int kSize = 1;\n}\n"),
        ("aliases of one type spelled from different places",
         "namespace {\nusing Direction = Geometry::Direction;\n}\n",
         "namespace {\nusing Direction = geometry::Direction;\n}\n"),
        ("operators and printers, overloaded by design",
         "namespace {\nbool operator==(A, A) { return true; }\nvoid PrintTo(const A&, std::ostream*) {}\n}\n",
         "namespace {\nbool operator==(B, B) { return true; }\nvoid PrintTo(const B&, std::ostream*) {}\n}\n"),
        ("a later source's own name, which hides an enclosing namespace's",
         "namespace a {\nnamespace {\nint classify(int v) { return v; }\n}\n}\n",
         "namespace a::b {\nnamespace {\nint classify(int v) { return -v; }\n}\nint use() { return classify(1); }\n}\n"),
        ("a variable that only an earlier source declares in a function",
         "void f()\n{\n    const auto second = 3;\n    (void)second;\n}\n",
         "namespace {\nconstexpr double second = 2.2;\n}\n"),
        ("member definitions, constructors with initializers and operators",
         "A& A::operator=(const A& other) { value = other.value; return *this; }\n"
         "A::A(int v) : value{ v }, other(v) { int local = v; (void)local; }\n"
         "namespace {\nint local = 0;\n}\n",
         "namespace {\nint value = 0;\n}\n"),
    ]

    def test_passes(self):
        for title, first, second in self.CASES:
            with self.subTest(title):
                self.assertEqual(run_check([[("First.cpp", first), ("Second.cpp", second)]]), (0, ""))


class Headers(unittest.TestCase):
    HEADER = ("Monitoring.h", "namespace monitoring {\nusing Subscriber = const void*;\n"
              "void update(Subscriber subscriber);\n}\n")

    def test_a_file_local_name_that_a_header_declares_in_its_namespace_is_named(self):
        source = "namespace monitoring {\nnamespace {\nclass Subscriber {};\n}\n}\n"
        code, printed = run_check([[("Test.cpp", source)]], headers=[self.HEADER])
        self.assertEqual(code, 1, printed)
        self.assertIn("'Subscriber'", printed)
        self.assertIn("Test.cpp:3:", printed)
        self.assertIn("Monitoring.h:2:", printed)

    def test_the_same_name_in_another_namespace_is_left_alone(self):
        source = "namespace viewer {\nnamespace {\nclass Subscriber {};\n}\n}\n"
        self.assertEqual(run_check([[("Test.cpp", source)]], headers=[self.HEADER]), (0, ""))


class Batches(unittest.TestCase):
    def test_sources_of_different_batches_meet_only_when_the_whole_target_is_asked(self):
        batches = [[("First.cpp", "namespace {\nint helper() { return 1; }\n}\n")],
                   [("Second.cpp", "namespace {\nint helper() { return 2; }\n}\n")]]
        self.assertEqual(run_check(batches), (0, ""))
        code, printed = run_check(batches, "--whole-targets")
        self.assertIn("'helper'", printed)
        self.assertEqual(code, 0, "the whole target is listed, not failed on")


if __name__ == "__main__":
    unittest.main(verbosity=1)
