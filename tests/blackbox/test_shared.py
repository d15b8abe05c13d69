"""A maps directory that others can write: links and FIFOs planted at every
name tilegrab writes change no file outside it, and every run ends within
seconds with a clear reason."""
import os
import stat
import time
import unittest

from doubles import Run
from test_fetch import (DIRECT_TILES, GRID, LOCK, PAGE, SCRAPE_TILES, SIGNATURE,
                        direct_line, scrape_line)

OUTSIDE = b"a file of someone else's\n"
# A run against planted names ends well within this.
QUICK = 30


def another_users(path):
    """Gives the link at `path` to another user where that can be done (as
    root); True when it was."""
    try:
        os.lchown(path, os.getuid() + 4242, -1)
        return True
    except PermissionError:
        return False


class SharedDirectory(unittest.TestCase):
    def setUp(self):
        self.run_ = Run(self)
        self.maps = self.run_.path("maps")
        os.mkdir(self.maps)
        os.chmod(self.maps, 0o1777)
        self.outside = self.run_.path("outside")
        with open(self.outside, "wb") as f:
            f.write(OUTSIDE)
        self.run_.page(PAGE)

    def plant_link(self, name):
        path = os.path.join(self.maps, name)
        os.symlink(self.outside, path)
        another_users(path)

    def plant_fifo(self, name):
        os.mkfifo(os.path.join(self.maps, name))

    def timed_run(self, edition, args):
        start = time.monotonic()
        out, status = self.run_.run(edition, args)
        self.assertLess(time.monotonic() - start, QUICK)
        return out, status

    def assert_outside_untouched(self):
        with open(self.outside, "rb") as f:
            self.assertEqual(f.read(), OUTSIDE)

    def test_tile_names_and_the_page_file(self):
        for edition, tiles, line, args in (
                ("direct", DIRECT_TILES, direct_line, []),
                ("scrape", SCRAPE_TILES, scrape_line, ["-si", SIGNATURE])):
            with self.subTest(edition):
                self.setUp()
                first, second = tiles[0][0], tiles[1][0]
                for name in (first + ".gif", first + ".png", "tmp.htm"):
                    self.plant_link(name)
                for name in (second + ".gif", second + ".png"):
                    self.plant_fifo(name)
                out, status = self.timed_run(edition, GRID + args)
                self.assertEqual(status, 0, out + self.run_.stderr)
                self.assert_outside_untouched()
                self.assertEqual(self.run_.index(),
                                 b"".join(line(*tile) for tile in tiles))
                # The PNGs replaced what was planted at their names.
                for name, _ in tiles:
                    mode = os.lstat(os.path.join(self.maps, name + ".png")).st_mode
                    self.assertTrue(stat.S_ISREG(mode), name)
                # Nothing of the run's own is left but its lock.
                self.assertFalse([n for n in os.listdir(self.maps)
                                  if n.startswith(".tilegrab-work-")])
                # The downloads never went to the planted names.
                for prog, args_ in self.run_.raw_calls():
                    target = args_[-1] if prog == "gif2png" else \
                        args_[args_.index("-O") + 1]
                    self.assertIn("/.tilegrab-work-", target)

    def test_map_index_planted(self):
        for kind in ("fifo", "link"):
            with self.subTest(kind):
                self.setUp()
                if kind == "fifo":
                    self.plant_fifo("maps.txt")
                    what = b"a FIFO, not a regular file"
                else:
                    self.plant_link("maps.txt")
                    if not another_users(os.path.join(self.maps, "maps.txt")):
                        continue
                    what = b"a symbolic link of another user"
                out, status = self.timed_run("direct", GRID)
                self.assertEqual(status, 1, out)
                self.assertTrue(out.endswith(b"can't open mapfile: maps/maps.txt\n"))
                self.assertEqual(self.run_.stderr,
                                 b"tilegrab: the maps directory maps/ cannot "
                                 b"be used: maps/maps.txt is " + what +
                                 b"; give -md a directory that you can write "
                                 b"to.\n")
                self.assertEqual(self.run_.calls(), [])
                self.assert_outside_untouched()

    def test_lock_planted(self):
        # The lock cannot be taken; the run says so and goes on, safely,
        # in its own working directory.
        for kind in ("fifo", "link"):
            with self.subTest(kind):
                self.setUp()
                if kind == "fifo":
                    self.plant_fifo(LOCK)
                    what = b"a FIFO, not a regular file"
                else:
                    self.plant_link(LOCK)
                    if not another_users(os.path.join(self.maps, LOCK)):
                        continue
                    what = b"a symbolic link of another user"
                out, status = self.timed_run("direct", GRID)
                self.assertEqual(status, 0, out)
                self.assertEqual(self.run_.stderr,
                                 b"tilegrab: can't lock maps/" + LOCK.encode() +
                                 b" (" + what + b"); going on, but another run "
                                 b"on maps/ at the same time would not be "
                                 b"noticed.\n")
                self.assertEqual(self.run_.index(),
                                 b"".join(direct_line(*t) for t in DIRECT_TILES))
                self.assert_outside_untouched()


if __name__ == "__main__":
    unittest.main()
