"""The fetch loop and the map index, run for real against test doubles."""
import os
import stat
import unittest

from doubles import Run, after_announcement, download_problem
from harness import EDITIONS, build_setting, emulator

# One row of two tiles at 47 N in either edition; -p: no pauses.
GRID = ["-f", "Dd", "-sla", "47", "-ela", "47.25", "-slo", "1", "-elo", "1.5",
        "-sc", "300000", "-p"]
SIGNATURE = '"http://img.test/cs/'
PAGE = b'<html><img src="http://img.test/cs/tile?a=1&b=2_W500H300.gif"></html>'
IMAGE = "http://img.test/cs/tile?a=1&b=2_W900H900.gif"
# Held by each run for its length, and left in place.
LOCK = ".tilegrab.lock"

DIRECT_TILES = [("m198-47.0000-1.0000", "1.000000"),
                ("m198-47.0000-1.8615", "1.861531")]
SCRAPE_TILES = [("m300-47.0000-1.0000", "1.000000"),
                ("m300-47.0000-1.7423", "1.742304")]


def direct_line(name, lon):
    return ("FRITZ %s.png 197500 1332 1332 47.000000 %s\r\n"
            % (name, lon)).encode()


def scrape_line(name, lon):
    return ("FRITZ %s.png 300000 900 900 47.000000 %s\r\n"
            % (name, lon)).encode()


def wget(output, address, *extra):
    return ("wget", ["-nd", "-t", "7", "-T", "60", "--start-pos=0", "--max-redirect=0", "-q", "-O", output, *extra, address])


def gif2png(name):
    return ("gif2png", ["-O", "-d", "maps/%s.gif" % name])


def failcount(n):
    return b"\nFailcount: %d\n" % n


class WholeGrid(unittest.TestCase):
    def test_direct_edition(self):
        run = Run(self)
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 0, out)
        self.assertEqual(after_announcement(out), failcount(0))
        expected = []
        for name, lon in DIRECT_TILES:
            address = ("http://%s/pub/agent.dll?qscr=mrdt"
                       "&ID=%s&CenP=47.000000,%s&Lang=EUR0809&Alti=50"
                       "&Size=1332,1332&Offs=0.000000,0.000000"
                       % (build_setting("TILEGRAB_AGENT_HOST"),
                          build_setting("TILEGRAB_AGENT_ID"), lon))
            expected += [wget("maps/%s.gif" % name, address), gif2png(name)]
        self.assertEqual(run.calls(), expected)
        self.assertEqual(run.index(), b"".join(
            direct_line(*tile) for tile in DIRECT_TILES))
        self.assertEqual(sorted(os.listdir(run.path("maps"))), sorted(
            ["maps.txt", LOCK] + [name + ".png" for name, _ in DIRECT_TILES]))

    def test_scrape_edition(self):
        run = Run(self)
        run.page(PAGE)
        out, status = run.run("scrape", GRID + ["-si", SIGNATURE])
        self.assertEqual(status, 0, out)
        self.assertEqual(after_announcement(out), failcount(0))
        expected = []
        for name, lon in SCRAPE_TILES:
            page = ("http://%s/map/browse.cgi?lat=47.000000"
                    "&lon=%s&scale=300000&icon=x"
                    % (build_setting("TILEGRAB_PAGE_HOST"), lon))
            expected += [wget("maps/tmp.htm", page),
                         wget("maps/%s.gif" % name, IMAGE, "--"),
                         gif2png(name)]
        self.assertEqual(run.calls(), expected)
        self.assertEqual(run.index(), b"".join(
            scrape_line(*tile) for tile in SCRAPE_TILES))
        # The temporary page is gone.
        self.assertEqual(sorted(os.listdir(run.path("maps"))), sorted(
            ["maps.txt", LOCK] + [name + ".png" for name, _ in SCRAPE_TILES]))


SERVER_ERROR = (b"wget ended with status 8: the server answered with an error,"
                b" such as 404 Not Found or 500 Internal Server Error, or with"
                b" a redirect, which is not followed without --allow-redirects")
CANT_EXECUTE_GIF2PNG = (b"Can't execute gif2png. Check is gif2png utility "
                        b"available and is download directory exist and "
                        b"readable/writable.\n")


class FailedTiles(unittest.TestCase):
    """The failure table; the direct edition's two tiles.  Standard error
    says, for each failed tile, why."""

    def check(self, run, printed, indexed, reasons, status=127):
        out, got = run.run("direct", GRID)
        failed = len(DIRECT_TILES) - len(indexed)
        self.assertEqual(got, status, out)
        self.assertEqual(after_announcement(out), printed + failcount(failed))
        self.assertEqual(run.index(), b"".join(
            direct_line(*DIRECT_TILES[i]) for i in indexed))
        self.assertEqual(run.stderr, b"".join(
            b"tilegrab: tile %s failed: %s\n" % (DIRECT_TILES[i][0].encode(),
                                                  reason)
            for i, reason in reasons))
        return out

    def no_png(self, tile):
        return (b"*** No maps/%s.png after the conversion; check that gif2png "
                b"is installed and can read and write the maps directory.\n"
                % DIRECT_TILES[tile][0].encode())

    def test_download_fails(self):
        run = Run(self)
        run.env["TG_WGET_STATUS"] = "8"
        self.check(run, download_problem(), [1],
                   [(0, b"fetching the image: " + SERVER_ERROR)])
        self.assertEqual([p for p, _ in run.calls()],
                         ["wget", "wget", "gif2png"])

    def check_missing(self, run, program, message, status):
        # Found missing before the first download: the run ends as one
        # whose program cannot be started, without a tile tried.
        out, got = run.run("direct", GRID)
        self.assertEqual(got, status, out)
        self.assertEqual(after_announcement(out), message)
        self.assertEqual(run.stderr, b"tilegrab: " + program + b" was not "
                         b"found on PATH (or is not executable); install it "
                         b"or add its directory to PATH.\n")
        self.assertEqual(run.calls(), [])
        self.assertEqual(run.index(), b"")

    def test_wget_missing(self):
        run = Run(self, tools=["gif2png"])
        self.check_missing(run, b"wget", b"Can't execute wget.\n", 2)

    def test_wget_not_executable(self):
        run = Run(self, tools=["gif2png"])
        with open(os.path.join(run.bin, "wget"), "w") as f:
            f.write("#!/bin/sh\n")
        self.check_missing(run, b"wget", b"Can't execute wget.\n", 2)

    def cannot_run(self, program, native_reason):
        """The line of a program on PATH that the system will not run: the
        system's reason natively; under an emulator, whose failed exec is
        only the child's status 127, that status."""
        reason = native_reason if not emulator() else (
            b"it ended at once with status 127, as a program the system "
            b"cannot run does (built for another platform?)")
        return (b"tilegrab: " + program + b" could not be run (" + reason +
                b"); replace or mend it, then go on with --resume.\n")

    def test_wget_found_but_failing_to_start(self):
        # On PATH and executable, yet it cannot run: the run ends at the
        # first tile, as with no wget at all, and says why.
        run = Run(self, tools=["gif2png"])
        with open(os.path.join(run.bin, "wget"), "w") as f:
            f.write("#!/nonexistent/interpreter\n")
        os.chmod(os.path.join(run.bin, "wget"), 0o755)
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 2, out)
        self.assertEqual(after_announcement(out), b"Can't execute wget.\n")
        self.assertEqual(run.stderr, self.cannot_run(
            b"wget", b"No such file or directory: its interpreter or loader is "
            b"missing (a script's #! line, or a program built for another "
            b"platform?)"))
        self.assertEqual(run.index(), b"")

    def test_converter_that_cannot_run_then_resumed(self):
        # A gif2png of another platform: the first tile is downloaded, its
        # conversion ends the run with 3, and the tile is not indexed; with
        # a converter that runs, --resume fetches both tiles.
        run = Run(self, tools=["wget"])
        with open(os.path.join(run.bin, "gif2png"), "wb") as f:
            f.write(b"\x7fELF but not for this machine\n")
        os.chmod(os.path.join(run.bin, "gif2png"), 0o755)
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 3, out)
        self.assertEqual(after_announcement(out), CANT_EXECUTE_GIF2PNG)
        self.assertEqual(run.stderr, self.cannot_run(
            b"gif2png", b"Exec format error: built for another platform?"))
        self.assertEqual(run.index(), b"")
        self.assertEqual([p for p, _ in run.calls()], ["wget"])
        os.remove(os.path.join(run.bin, "gif2png"))
        run.install("gif2png")
        out, status = run.run("direct", GRID + ["--resume"])
        self.assertEqual(status, 0, out)
        self.assertEqual(run.index(), b"".join(
            direct_line(*tile) for tile in DIRECT_TILES))

    def test_failed_download_leaves_no_gif(self):
        # wget writes part of the first GIF, then the network goes.
        run = Run(self)
        run.env.update(TG_WGET_STATUS="4", TG_WGET_WRITE="1")
        self.check(run, download_problem(), [1], [(
            0, b"fetching the image: wget ended with status 4: a network "
               b"failure (the server or the proxy cannot be reached)")])
        self.assertEqual(sorted(os.listdir(run.path("maps"))),
                         sorted(["maps.txt", LOCK, DIRECT_TILES[1][0] + ".png"]))

    def test_converter_missing(self):
        run = Run(self, tools=["wget"])
        self.check_missing(run, b"gif2png", CANT_EXECUTE_GIF2PNG, 3)

    def test_converter_fails_but_writes(self):
        run = Run(self)
        run.env.update(TG_GIF2PNG_STATUS="1", TG_GIF2PNG_WRITE="1")
        self.check(run, b"", [0, 1], [], status=0)

    def test_converter_fails(self):
        run = Run(self)
        run.env["TG_GIF2PNG_STATUS"] = "0,1"
        self.check(run, self.no_png(1), [0], [(
            1, b"converting the GIF: gif2png ended with status 1; its own "
               b"message says why")])

    def test_converter_writes_nothing(self):
        run = Run(self)
        run.env["TG_GIF2PNG_WRITE"] = "0"
        self.check(run, self.no_png(0), [1], [(
            0, b"converting the GIF: gif2png wrote no maps/%s.png"
            % DIRECT_TILES[0][0].encode())])

    def test_png_from_before_that_the_conversion_leaves(self):
        # The first tile's PNG is in place from an earlier run; this run's
        # conversion of it fails, with and without saying so.
        stale = b"an earlier PNG"
        for status, reason in (
                ("1", b"gif2png ended with status 1; its own message says why"),
                ("0", b"gif2png wrote no maps/%s.png"
                      % DIRECT_TILES[0][0].encode())):
            with self.subTest(status=status):
                run = Run(self)
                os.mkdir(run.path("maps"))
                with open(run.path("maps", DIRECT_TILES[0][0] + ".png"),
                          "wb") as f:
                    f.write(stale)
                run.env.update(TG_GIF2PNG_STATUS=status, TG_GIF2PNG_WRITE="0")
                self.check(run, self.no_png(0), [1],
                           [(0, b"converting the GIF: " + reason)])
                with open(run.path("maps", DIRECT_TILES[0][0] + ".png"),
                          "rb") as f:
                    self.assertEqual(f.read(), stale)

    def check_lines_refused(self, run):
        """Both tiles are fetched and converted, and neither line can be
        written: each is reported and counted."""
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 127, out)
        lines = b"".join(
            b"*** Can't write the line of %s.png to maps/maps.txt; check the "
            b"free space and permissions there.\n" % name.encode()
            for name, _ in DIRECT_TILES)
        self.assertEqual(after_announcement(out), lines + failcount(2))
        self.assertEqual(run.stderr, b"".join(
            b"tilegrab: tile %s failed: its line could not be written to "
            b"maps/maps.txt\n" % name.encode() for name, _ in DIRECT_TILES))

    def test_device_at_the_index_is_refused(self):
        # Even through a link of the user's own: only a regular file is
        # written to.
        run = Run(self)
        os.mkdir(run.path("maps"))
        os.symlink("/dev/full", run.path("maps", "maps.txt"))
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 1, out)
        self.assertTrue(out.endswith(b"can't open mapfile: maps/maps.txt\n"))
        self.assertEqual(run.stderr,
                         b"tilegrab: the maps directory maps/ cannot be used: "
                         b"maps/maps.txt is a device, not a regular file; give "
                         b"-md a directory that you can write to.\n")
        self.assertEqual(run.calls(), [])

    def test_file_size_limit(self):
        # maps.txt has reached the limit (ulimit -f): the writes fail as on
        # a full disk, and tilegrab is not killed for them.
        run = Run(self)
        os.mkdir(run.path("maps"))
        earlier = b"x" * 4094 + b"\r\n"
        with open(run.path("maps", "maps.txt"), "wb") as f:
            f.write(earlier)
        run.file_size_limit = len(earlier)
        self.check_lines_refused(run)
        self.assertEqual(run.index(), earlier)


class MapIndexFile(unittest.TestCase):
    def test_maps_directory_created_under_the_umask(self):
        run = Run(self)
        os.mkdir(run.path("base"))
        out, status = run.run("direct", GRID + ["-md", "base/maps"])
        self.assertEqual(status, 0, out)
        mode = stat.S_IMODE(os.stat(run.path("base", "maps")).st_mode)
        self.assertEqual(mode, 0o755)
        self.assertTrue(os.path.isfile(run.path("base", "maps", "maps.txt")))

    def test_missing_parent_ends_the_run_with_one(self):
        run = Run(self)
        out, status = run.run("direct", GRID + ["-md", "nowhere/maps"])
        self.assertEqual(status, 1, out)
        # The message continues the coordinate line.
        self.assertEqual(out, (
            b"Coordinate format set to DD.dddd\n"
            b"Downloading in directory: nowhere/maps/  maps which cover area "
            b"between borders:\n"
            b"  Start Latitude=47.000,  Start Longitude=1.000 End "
            b"Latitude=47.250 End Longitude=1.500    "
            b"can't open mapfile: nowhere/maps/maps.txt\n"))
        self.assertEqual(run.calls(), [])
        self.assertFalse(os.path.exists(run.path("nowhere")))

    def test_an_unusable_maps_directory_says_why(self):
        cases = [("a file", "afile", b"Not a directory"),
                 ("no parent", "nowhere/maps", b"No such file or directory")]
        if os.geteuid() != 0:  # root writes a read-only directory
            cases.append(("read-only", "readonly", b"Permission denied"))
        for what, maps_dir, reason in cases:
            with self.subTest(what):
                run = Run(self)
                with open(run.path("afile"), "w") as f:
                    f.write("not a directory\n")
                os.mkdir(run.path("readonly"), 0o555)
                out, status = run.run("direct", GRID + ["-md", maps_dir])
                self.assertEqual(status, 1, out)
                self.assertTrue(out.endswith(
                    b"    can't open mapfile: " + maps_dir.encode() +
                    b"/maps.txt\n"), out)
                self.assertEqual(run.stderr, b"tilegrab: the maps directory " +
                                 maps_dir.encode() + b"/ cannot be used: " +
                                 reason + b"; give -md a directory that you "
                                 b"can write to.\n")
                self.assertEqual(run.calls(), [])

    def test_index_that_cannot_be_created_ends_the_run_with_one(self):
        # The maps directory exists, but maps.txt cannot be opened as a
        # file; the directory's mode is left as it was.
        run = Run(self)
        os.mkdir(run.path("maps"), 0o700)
        os.mkdir(run.path("maps", "maps.txt"))
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 1, out)
        self.assertTrue(out.endswith(
            b"    can't open mapfile: maps/maps.txt\n"), out)
        self.assertEqual(run.calls(), [])
        mode = stat.S_IMODE(os.stat(run.path("maps")).st_mode)
        self.assertEqual(mode, 0o700)

    def test_maps_directory_made_anew_during_the_run(self):
        # The first tile's download loses its working directory with the
        # old maps directory; the run then sees that maps/ names another
        # directory than the one it holds and ends with 21 before the
        # second tile, writing nothing into the new one.
        run = Run(self)
        run.env["TG_WGET_RENEW"] = "1"
        out, status = run.run("direct", GRID)
        self.assertEqual(status, 21, out)
        self.assertEqual(os.listdir(run.path("maps")), [])
        self.assertEqual([p for p, _ in run.calls()], ["wget"])
        self.assertTrue(run.stderr.endswith(
            b"tilegrab: maps/ is no longer the directory this run started in "
            b"(it was moved or replaced during the run); ending here, so that "
            b"no tile goes elsewhere: run again with --resume.\n"),
            run.stderr)

    def test_two_runs_append(self):
        run = Run(self)
        for _ in range(2):
            out, status = run.run("direct", GRID)
            self.assertEqual(status, 0, out)
        once = b"".join(direct_line(*tile) for tile in DIRECT_TILES)
        self.assertEqual(run.index(), once + once)
        self.assertEqual(run.index().count(b"\r\n"), 4)

    def test_run_with_no_tile(self):
        for edition in ("direct", "scrape"):
            with self.subTest(edition):
                run = Run(self, tools=[])
                # Equal latitudes: rows of no height hold no tile.
                args = [a if a != "47.25" else "47" for a in GRID]
                out, status = run.run(edition, args)
                self.assertEqual(status, 0, out)
                self.assertEqual(after_announcement(out), failcount(0))
                self.assertEqual(run.index(), b"")

WGET_WORDS_TOO_LONG = (b"\n*** The -c and -C words together pass 2048 "
                       b"characters, a blank after each counted: give wget "
                       b"fewer words.\n")


def confirmation(words):
    return b"\n Additional parameter to WGET: " + words + b"\n"


class WgetWords(unittest.TestCase):
    """What -c and -C hand on to wget, one word each."""

    def test_a_value_of_several_words_is_warned_about(self):
        # Read as ever (the first word only, so wget would take -O as the
        # timeout); one warning shows how to pass both words.
        run = Run(self)
        out, status = run.run("direct", ["-c", "-T 300"] + GRID)
        self.assertEqual(status, 0, out)
        self.assertTrue(out.startswith(confirmation(b"-T ")), out)
        self.assertEqual(after_announcement(out), failcount(0))
        self.assertEqual(run.stderr, (
            b'tilegrab: warning: -c "-T 300" is read as "-T"; the rest, '
            b'" 300", is ignored. To give wget several words, give each its '
            b'own -c: -c -T -c 300.\n'))
        # The one word kept stands right before -O, as every -c word does.
        self.assertEqual([args[args.index("-O") - 1:args.index("-O") + 1]
                          for prog, args in run.calls() if prog == "wget"],
                         [["-T", "-O"]] * 2)

        # The advice, taken: both words reach wget, nothing to warn about.
        advised = Run(self)
        out, status = advised.run("direct", ["-c", "-T", "-c", "300"] + GRID)
        self.assertEqual(status, 0, out)
        self.assertTrue(out.startswith(confirmation(b"-T ") +
                                       confirmation(b"-T 300 ")), out)
        self.assertEqual(advised.stderr, b"")
        self.assertEqual([args[args.index("-O") - 2:args.index("-O") + 1]
                          for prog, args in advised.calls() if prog == "wget"],
                         [["-T", "300", "-O"]] * 2)

    def test_words_wget_cannot_parse_end_the_run_at_the_first_tile(self):
        # wget reads "-O" as the value of "-T" and ends with its status 2;
        # so would it for every tile.  The run ends at the first, naming
        # the words.
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = Run(self)
                run.env["TG_WGET_STATUS"] = "2"
                out, status = run.run(edition, ["-c", "-T 300"] + GRID)
                self.assertEqual(status, 2, out)
                self.assertTrue(out.startswith(confirmation(b"-T ")), out)
                self.assertNotIn(b"Download problem", out)
                self.assertNotIn(b"Failcount", out)
                self.assertEqual(run.stderr, (
                    b'tilegrab: warning: -c "-T 300" is read as "-T"; the '
                    b'rest, " 300", is ignored. To give wget several words, '
                    b'give each its own -c: -c -T -c 300.\n'
                    b'tilegrab: wget cannot parse its options (its status 2), '
                    b'so every tile would fail alike; check the -c and -C '
                    b'words it was given: -T.\n'))
                self.assertEqual([p for p, _ in run.calls()], ["wget"])
                self.assertEqual(run.index(), b"")

    def test_words_beyond_2_kib_are_refused(self):
        # 5 words of 397 characters and their blanks, then 58 more
        # characters: the cap; one more word passes it.  Each -c printed
        # all words so far; nothing is made and no program runs.
        words = ["c" * 397] * 5 + ["c" * 57, "c"]
        args = [arg for word in words for arg in ("-c", word)] + GRID
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = Run(self)
                out, status = run.run(edition, args)
                self.assertEqual(status, 26)
                printed = b"".join(confirmation(
                    b"".join(w.encode() + b" " for w in words[:n]))
                    for n in range(1, len(words)))
                self.assertEqual(out, printed + WGET_WORDS_TOO_LONG)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(os.listdir(run.cwd), [])
                self.assertEqual(run.calls(), [])


if __name__ == "__main__":
    unittest.main()
