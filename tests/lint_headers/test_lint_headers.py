"""scripts/lint-headers, the header guard check of `make lint`: a header
passes with `#pragma once` alone, and each header without it, or with an
#ifndef guard besides, is named on standard error with what to do."""

import os
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "lint-headers")


def lint(*paths):
    """The script's status and standard error for `paths`."""
    done = subprocess.run(["sh", SCRIPT, *paths], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30, check=False)
    return done.returncode, done.stderr.decode()


class LintHeadersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def header(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return path

    def test_each_header_on_its_own(self):
        # (contents, status, what the message says, or None for none)
        cases = [
            ("// A header.\n#pragma once\n\nint f();\n", 0, None),
            ("#  pragma  once\n", 0, None),
            # A feature test is no guard.
            ("#pragma once\n#ifndef HAVE_PNG\n#endif\n", 0, None),
            ("// A header.\n\nint f();\n", 1, "no #pragma once"),
            ("// Old.\n#ifndef TILEGRAB_X_H_\n#define TILEGRAB_X_H_\n#endif  // TILEGRAB_X_H_\n",
             1, "no #pragma once"),
            ("// Old.\n#ifndef TILEGRAB_X_H_\n#define TILEGRAB_X_H_\n#endif\n",
             1, ":2: an #ifndef guard"),
            ("#pragma once\n\n#ifndef X_H\n#define X_H\n#endif\n", 1, ":3: an #ifndef guard"),
            ("#pragma once\n# ifndef LIB_H_\n#endif\n", 1, ":2: an #ifndef guard"),
            # Only a directive counts, not a comment that mentions one.
            ("// #pragma once goes here\nint f();\n", 1, "no #pragma once"),
        ]
        for text, status, message in cases:
            with self.subTest(text=text):
                path = self.header("x.h", text)
                got_status, err = lint(path)
                self.assertEqual(got_status, status)
                if message is None:
                    self.assertEqual(err, "")
                else:
                    self.assertIn("lint-headers: " + path, err)
                    self.assertIn(message, err)

    def test_names_every_failing_header_and_no_other(self):
        good = self.header("good.h", "#pragma once\n")
        bare = self.header("bare.h", "int f();\n")
        guarded = self.header("guarded.h", "#pragma once\n#ifndef G_H_\n#define G_H_\n#endif\n")
        missing = os.path.join(self.dir.name, "missing.h")
        status, err = lint(bare, good, guarded, missing)
        self.assertEqual(status, 1)
        lines = err.splitlines()
        self.assertEqual(len(lines), 3, err)
        self.assertTrue(lines[0].startswith("lint-headers: " + bare + ": no #pragma once"))
        self.assertTrue(lines[1].startswith("lint-headers: " + guarded + ":2: an #ifndef guard"))
        self.assertEqual(lines[2], "lint-headers: cannot read " + missing)
        self.assertNotIn(good, err)


if __name__ == "__main__":
    unittest.main()
