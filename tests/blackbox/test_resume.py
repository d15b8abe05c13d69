"""--resume: a tile indexed with its PNG in place is left alone; the rest
is fetched as usual, and no tile's line is written twice."""
import os
import unittest

from doubles import Run, after_announcement
from test_fetch import DIRECT_TILES, GRID, direct_line, failcount

RESUME = GRID + ["--resume"]
BOTH = b"".join(direct_line(*tile) for tile in DIRECT_TILES)


def skipped(n):
    return (b"tilegrab: %d of 2 tiles skipped: already in maps/maps.txt with "
            b"their PNG.\n" % n)


class ResumeTest(unittest.TestCase):
    def test_second_run_fetches_nothing(self):
        run = Run(self)
        first, status = run.run("direct", RESUME)
        self.assertEqual((status, run.stderr), (0, skipped(0)))
        calls = run.calls()
        again, status = run.run("direct", RESUME)
        self.assertEqual((status, run.stderr), (0, skipped(2)))
        self.assertEqual(again, first)
        self.assertEqual(run.calls(), calls)
        self.assertEqual(run.index(), BOTH)

    def test_retries_exactly_what_failed(self):
        run = Run(self)
        run.env["TG_WGET_STATUS"] = "4"  # the first tile's download fails
        out, status = run.run("direct", RESUME)
        self.assertEqual(status, 127, out)
        self.assertEqual(run.index(), direct_line(*DIRECT_TILES[1]))
        del run.env["TG_WGET_STATUS"]
        calls = len(run.calls())
        out, status = run.run("direct", RESUME)
        self.assertEqual(status, 0, out)
        self.assertEqual(after_announcement(out), failcount(0))
        self.assertTrue(run.stderr.endswith(skipped(1)), run.stderr)
        self.assertEqual([args[-2] for prog, args in run.calls()[calls:]
                          if prog == "wget"],
                         ["maps/%s.gif" % DIRECT_TILES[0][0]])
        self.assertEqual(run.index(), direct_line(*DIRECT_TILES[1]) +
                         direct_line(*DIRECT_TILES[0]))

    def test_png_gone_is_fetched_but_not_indexed_twice(self):
        run = Run(self)
        run.run("direct", GRID)
        os.remove(run.path("maps", DIRECT_TILES[0][0] + ".png"))
        calls = len(run.calls())
        out, status = run.run("direct", RESUME)
        self.assertEqual((status, run.stderr), (0, skipped(1)))
        self.assertEqual([prog for prog, _ in run.calls()[calls:]],
                         ["wget", "gif2png"])
        self.assertTrue(
            os.path.exists(run.path("maps", DIRECT_TILES[0][0] + ".png")))
        self.assertEqual(run.index(), BOTH)

    def test_lines_match_whole_and_with_or_without_cr(self):
        # Lines of the map index as a viewer or an editor may have left them;
        # only those that are this run's lines exactly count.
        first, second = (direct_line(*tile) for tile in DIRECT_TILES)
        for index, skips in ((first.rstrip(b"\r\n") + b"\n" + second, 2),
                             (first.replace(b" 1332 ", b" 1998 ", 1) + second,
                              1),
                             (first[:-3] + b"\r\n" + second, 1)):
            with self.subTest(index=index):
                run = Run(self)
                run.run("direct", GRID)
                with open(run.path("maps", "maps.txt"), "wb") as f:
                    f.write(index)
                out, status = run.run("direct", RESUME)
                self.assertEqual((status, run.stderr), (0, skipped(skips)))

    def test_without_resume_every_tile_is_fetched_again(self):
        run = Run(self)
        run.run("direct", GRID)
        out, status = run.run("direct", GRID)
        self.assertEqual((status, run.stderr), (0, b""))
        self.assertEqual(run.index(), BOTH + BOTH)

    def test_endless_map_index_is_refused(self):
        # A map index that never ends (a device) is not even opened.
        run = Run(self)
        os.mkdir(run.path("maps"))
        os.symlink("/dev/zero", run.path("maps", "maps.txt"))
        out, status = run.run("direct", RESUME)
        self.assertEqual(status, 1, out)
        self.assertIn(b"maps/maps.txt is a device, not a regular file",
                      run.stderr)
        self.assertEqual(run.calls(), [])


if __name__ == "__main__":
    unittest.main()
