"""A maps directory that others can write: links and FIFOs planted at every
name tilegrab writes change no file outside it, and every run ends within
seconds with a clear reason."""
import os
import signal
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
                # The downloads never went to the planted names: each
                # program ran in the working directory and got a name
                # without a directory.
                for call in self.run_.logged():
                    args_ = call["args"]
                    target = args_[-1] if call["prog"] == "gif2png" else \
                        args_[args_.index("-O") + 1]
                    self.assertNotIn("/", target)
                    self.assertEqual(os.path.dirname(call["cwd"]),
                                     os.path.realpath(self.maps))
                    self.assertTrue(os.path.basename(call["cwd"]).startswith(
                        ".tilegrab-work-"), call["cwd"])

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
        # A FIFO at the lock file's name leaves the lock of the directory
        # itself: the run says so and goes on, safely, in its own working
        # directory.  A link there ends the run with 21 before anything is
        # fetched: followed, it would lock whatever its owner chose.
        for kind in ("fifo", "link"):
            with self.subTest(kind):
                self.setUp()
                if kind == "fifo":
                    self.plant_fifo(LOCK)
                else:
                    self.plant_link(LOCK)
                out, status = self.timed_run("direct", GRID)
                self.assert_outside_untouched()
                if kind == "link":
                    self.assertEqual(status, 21, out)
                    self.assertEqual(self.run_.stderr,
                                     b"tilegrab: maps/" + LOCK.encode() +
                                     b" is a symbolic link, which may have "
                                     b"been put there to switch the lock off; "
                                     b"remove it or choose another maps "
                                     b"directory with -md.\n")
                    self.assertEqual(self.run_.calls(), [])
                    continue
                self.assertEqual(status, 0, out)
                self.assertEqual(self.run_.stderr,
                                 b"tilegrab: can't lock maps/" + LOCK.encode() +
                                 b" (a FIFO, not a regular file); going on "
                                 b"under the lock of maps/ itself, which runs "
                                 b"of earlier tilegrab versions do not "
                                 b"see.\n")
                self.assertEqual(self.run_.index(),
                                 b"".join(direct_line(*t) for t in DIRECT_TILES))


def for_another_user(test, *paths):
    """Lets user nobody reach and write what `paths` name (each directory
    on the way made searchable); skips the test unless run as root, as two
    users are needed."""
    if os.getuid() != 0:
        test.skipTest("needs root to act as a second user")
    for path in paths:
        os.chmod(path, 0o777)
        parent = os.path.dirname(path)
        while parent not in ("/", ""):
            mode = stat.S_IMODE(os.stat(parent).st_mode)
            os.chmod(parent, mode | 0o011)
            parent = os.path.dirname(parent)


class AnotherUserMidRun(unittest.TestCase):
    """A second user (nobody) who can write the maps directory, or the
    directory above it, acts while a root run goes on: nothing of root's
    outside is written, and the run goes on where it started or ends."""

    def setUp(self):
        self.run_ = Run(self)
        self.run_.page(PAGE)
        # Root's own files, which a run as root could be led to write.
        self.root_only = self.run_.path("root-only")
        os.mkdir(self.root_only, 0o755)
        self.victims = {}
        for name in ("a", "b", "c"):
            path = os.path.join(self.root_only, name)
            with open(path, "wb") as f:
                f.write(OUTSIDE)
            self.victims[path] = OUTSIDE

    def assert_root_files_untouched(self, directory):
        for path, data in self.victims.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        self.assertEqual(sorted(os.listdir(directory)),
                         sorted(os.path.basename(p) for p in self.victims
                                if os.path.dirname(p) == directory))

    def test_working_directory_swapped(self):
        # A maps directory that others can write and that is not sticky:
        # the second user renames the working directory aside during the
        # first download and puts a directory of links to root's files in
        # its place, one at every name a run writes there.
        maps = self.run_.path("maps")
        os.mkdir(maps)
        links = self.run_.path("links")
        os.mkdir(links)
        for edition, tiles, line, args in (
                ("direct", DIRECT_TILES, direct_line, []),
                ("scrape", SCRAPE_TILES, scrape_line, ["-si", SIGNATURE])):
            with self.subTest(edition):
                for name in os.listdir(links):
                    os.remove(os.path.join(links, name))
                names = ["tmp.htm", "tmp.htm.part"]
                for tile, _ in tiles:
                    names += [tile + ".gif", tile + ".png", tile + ".png.part"]
                victims = sorted(self.victims)
                for i, name in enumerate(names):
                    os.symlink(victims[i % len(victims)],
                               os.path.join(links, name))
                for_another_user(self, maps, links)
                self.run_.env["TG_WGET_SWAP_WORK"] = links
                out, status = self.run_.run(edition, GRID + args)
                self.assert_root_files_untouched(self.root_only)
                # The run went on in its real directory.
                self.assertEqual(status, 0, out + self.run_.stderr)
                self.assertEqual(self.run_.index(),
                                 b"".join(line(*tile) for tile in tiles))
                for tile, _ in tiles:
                    mode = os.lstat(os.path.join(maps, tile + ".png")).st_mode
                    self.assertTrue(stat.S_ISREG(mode), tile)
                # The link put in its place is not the run's to remove.
                planted = [n for n in os.listdir(maps)
                           if n.startswith(".tilegrab-work-")]
                for name in planted:
                    path = os.path.join(maps, name)
                    if os.path.islink(path):
                        os.remove(path)
                    else:
                        self.assertTrue(name.endswith(".aside"), name)
                        self.assertEqual(os.listdir(path), [])
                        os.rmdir(path)
                os.remove(os.path.join(maps, "maps.txt"))
                for tile, _ in tiles:
                    os.remove(os.path.join(maps, tile + ".png"))
                os.remove(self.run_.log)

    def test_maps_directory_swapped(self):
        # Whoever can write the maps directory's parent moves it aside
        # during the first download and puts a link to root's directory in
        # its place: the run writes nothing there and ends with 21.
        parent = self.run_.path("par")
        maps = os.path.join(parent, "maps")
        os.makedirs(maps)
        for_another_user(self, parent)
        self.run_.env["TG_WGET_SWAP_MAPS"] = self.root_only
        out, status = self.run_.run("direct", GRID + ["-md", "par/maps/"])
        self.assertEqual(status, 21, out + self.run_.stderr)
        self.assert_root_files_untouched(self.root_only)
        self.assertTrue(self.run_.stderr.endswith(
            b"tilegrab: par/maps/ is no longer the directory this run "
            b"started in (it was moved or replaced during the run); ending "
            b"here, so that no tile goes elsewhere: run again with "
            b"--resume.\n"), self.run_.stderr)
        # The first tile was converted in the working directory, and then
        # not moved in: the directory it held, moved aside, has its index
        # and lock and no line.
        old = os.path.join(parent, "maps.old")
        self.assertEqual(sorted(os.listdir(old)), [LOCK, "maps.txt"])
        with open(os.path.join(old, "maps.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")
        self.assertEqual([p for p, _ in self.run_.calls()], ["wget", "gif2png"])

    def test_lock_planted_by_another_user(self):
        # In a sticky directory anyone may write, another user's link at
        # the lock file's name ends every run with 21; their FIFO there
        # leaves the directory's own lock, so two --resume runs at once
        # never both fetch.
        maps = self.run_.path("maps")
        os.mkdir(maps)
        os.chmod(maps, 0o1777)
        for_another_user(self, maps)
        os.chmod(maps, 0o1777)
        lock = os.path.join(maps, LOCK)
        os.symlink(os.path.join(self.root_only, "a"), lock)
        os.lchown(lock, 65534, 65534)
        out, status = self.run_.run("direct", GRID + ["--resume"])
        self.assertEqual(status, 21, out)
        self.assertEqual(self.run_.calls(), [])
        self.assert_root_files_untouched(self.root_only)
        os.remove(lock)
        os.mkfifo(lock)
        os.chown(lock, 65534, 65534)
        self.run_.env["TG_WGET_SLEEP"] = "600"
        first = self.run_.start("direct", GRID + ["--resume"])
        self.addCleanup(stop, first)
        self.run_.wait_for(lambda: len(self.run_.calls()) == 1)
        out, status = self.run_.run("direct", GRID + ["--resume"])
        self.assertEqual(status, 21, out)
        self.assertTrue(self.run_.stderr.endswith(
            b"tilegrab: maps/ is in use by another tilegrab run (it holds "
            b"maps/.tilegrab.lock); wait for that run to end or choose "
            b"another maps directory with -md.\n"), self.run_.stderr)
        self.assertEqual(len(self.run_.calls()), 1)


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        proc.communicate(timeout=QUICK)


if __name__ == "__main__":
    unittest.main()
