"""The shell completion of the source tree (packaging/bash-completion),
driven in bash: tilegrab's options are exactly the spellings of its option
tables, a value option's value is completed as its kind (a directory, a
track, a notation, a scale), and the companion programs offer the options
their help names and the files they read."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "blackbox"))

import harness  # noqa: E402 (found through the path above)
from bash_completion import complete, completion_spec, make_tree  # noqa: E402

COMPLETION = os.path.join(ROOT, "packaging", "bash-completion")
COMPANIONS = os.environ.get("TILEGRAB_COMPANIONS", "").split()
# An option spelling in a help text: a dash or two and a letter, not inside
# a word ("tilegrab-overview", "East-West").
SPELLING = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")


def facts():
    """What the program's tables say: its flags, its options that take a
    value, and the map scales (tests/completion/completion_facts.cpp)."""
    path = os.environ.get("TILEGRAB_COMPLETION_FACTS")
    if not path:
        raise RuntimeError("TILEGRAB_COMPLETION_FACTS is not set; run the tests through ctest")
    out = subprocess.run(harness.emulator() + [path], check=True, stdout=subprocess.PIPE,
                         timeout=harness.TIMEOUT).stdout.decode("ascii")
    found = {"flag": [], "value": [], "scale": []}
    for line in out.splitlines():
        kind, word = line.split(" ")
        found[kind].append(word)
    return found


class TilegrabCompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts = facts()
        cls.options = set(cls.facts["flag"]) | set(cls.facts["value"])

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tilegrab-completion-")
        self.addCleanup(shutil.rmtree, self.work, True)
        make_tree(self.work)

    def complete(self, *words):
        return complete(COMPLETION, ["tilegrab"] + list(words), self.work)

    def test_every_program_has_its_completion(self):
        for program in ["tilegrab"] + COMPANIONS:
            with self.subTest(program=program):
                self.assertEqual(completion_spec(COMPLETION, program),
                                 "complete -F _tilegrab_complete " + program,
                                 "add the program to _tilegrab_programs in " + COMPLETION)

    def test_the_options_are_those_of_the_option_tables(self):
        offered = self.complete("-")
        self.assertEqual(len(offered), len(set(offered)), offered)
        self.assertEqual(set(offered) - self.options, set(),
                         "offered, but no option table holds them")
        self.assertEqual(self.options - set(offered), set(),
                         "in an option table, but not in " + COMPLETION)

    def test_a_value_option_takes_the_next_word_and_a_flag_does_not(self):
        offered = set(self.complete("-"))
        for option in sorted(self.options):
            with self.subTest(option=option):
                after = self.complete(option, "-")
                if option in self.facts["value"]:
                    # The word is the option's value, whatever it looks like.
                    self.assertFalse(set(after) & self.options, after)
                    self.assertEqual(set(self.complete(option, "-x", "-")), offered)
                else:
                    self.assertEqual(set(after), offered)

    def test_values_of_their_kind(self):
        scales = self.facts["scale"]
        cases = [
            (["--tr"], ["--track"]),
            (["-m"], ["-md"]),
            (["-md", ""], ["maps", "old maps", "trips"]),
            (["-md", "ma"], ["maps"]),
            (["-md", "old"], ["old maps"]),
            (["-p", "-md", "t"], ["trips"]),
            (["--track", ""], ["maps", "old maps", "trips", "LOOP.GPX", "route.gpx"]),
            (["--track", "r"], ["route.gpx"]),
            # Any file names an outline, and each directory comes once.
            (["--polygon", ""], ["maps", "old maps", "trips", "LOOP.GPX", "route.gpx",
                                 "tile.gif", "overview.png", "notes.txt"]),
            (["--polygon", "t"], ["tile.gif", "trips"]),
            (["-f", ""], ["Dd", "DM"]),
            (["-f", "D"], ["Dd", "DM"]),
            (["-sc", ""], scales),
            (["-sc", "75"], [s for s in scales if s.startswith("75")]),
            (["--scales", "15"], [s for s in scales if s.startswith("15")]),
            (["--scales", "100000,300"], ["100000," + s for s in scales if s.startswith("300")]),
            (["-r", ""], ["0", "1"]),
            (["-la", ""], []),
            (["-md", "-md", ""], sorted(self.options)),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(sorted(self.complete(*words)), sorted(expected))
        self.assertEqual(scales, sorted(scales, key=int))
        self.assertIn("300000", scales)


class CompanionCompletionTest(unittest.TestCase):
    """A companion program's options are the spellings its help names:
    the text of --help, or, for a program without one, the usage line it
    prints for an option it does not know."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tilegrab-completion-")
        self.addCleanup(shutil.rmtree, self.work, True)
        make_tree(self.work)

    def help_spellings(self, program):
        done = subprocess.run([os.path.join(harness.tools_dir(), program), "--help"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=harness.TIMEOUT, check=False)
        text = done.stdout.decode("utf-8", "replace")
        if done.returncode != 0:
            # No --help: the usage it prints for an unknown option, its
            # first line and the indented ones that go on with it.
            usage, going_on = [], False
            for line in done.stderr.decode("utf-8", "replace").splitlines():
                going_on = line.startswith("usage:") or (going_on and line.startswith(" "))
                if going_on:
                    usage.append(line)
            text = "\n".join(usage)
        return set(SPELLING.findall(text))

    def test_the_options_are_those_the_help_names(self):
        for program in COMPANIONS:
            with self.subTest(program=program):
                named = self.help_spellings(program)
                self.assertTrue(named)
                offered = complete(COMPLETION, [program, "-"], self.work)
                self.assertEqual(set(offered), named)

    def test_operands_and_values(self):
        cases = [
            (["gif2png", ""], ["maps", "old maps", "trips", "tile.gif"]),
            (["gif2png", "-d", "t"], ["trips", "tile.gif"]),
            (["gif2png", "--", "-"], []),
            (["tilegrab-overview", ""], ["maps", "old maps", "trips"]),
            (["tilegrab-overview", "-o", ""], ["maps", "old maps", "trips", "overview.png"]),
            (["tilegrab-overview", "-o", "x", "-w", "900", "m"], ["maps"]),
            (["tilegrab-overview", "-w", "-"], []),
            (["tilegrab-calibrate", ""], ["maps", "old maps", "trips"]),
            (["tilegrab-calibrate", "-o", ""], ["maps", "old maps", "trips"]),
            (["tilegrab-calibrate", "--format", "k"], ["kml", "kmz"]),
            (["tilegrab-calibrate", "--format", "map,g"], ["map,geojson"]),
            (["tilegrab-calibrate", "--format", "kml", "-o", "x", "t"], ["trips"]),
            (["tilegrab-mappage", ""], ["maps", "old maps", "trips"]),
            (["tilegrab-mappage", "--leaflet", "t"], ["trips"]),
            (["tilegrab-mappage", "--borders", "46,7,47,8", "m"], ["maps"]),
            (["tilegrab-mappage", "--borders", "-"], []),
        ]
        for words, expected in cases:
            if words[0] not in COMPANIONS:
                continue
            with self.subTest(words=words):
                self.assertEqual(sorted(complete(COMPLETION, words, self.work)),
                                 sorted(expected))


if __name__ == "__main__":
    unittest.main()
