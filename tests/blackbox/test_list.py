"""--list plans as a run does and prints, instead of fetching, one line per
tile and their number; it starts no program and creates nothing."""
import os
import unittest

from harness import EDITIONS, NOTATION_DD, border_header, run_isolated
from harness import scale_report
from test_fetch import DIRECT_TILES, GRID, SCRAPE_TILES

TILES = {"direct": DIRECT_TILES, "scrape": SCRAPE_TILES}
ACTUAL = {"direct": 197500, "scrape": 300000}


class ListTest(unittest.TestCase):
    def test_tiles_instead_of_downloads(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status, cwd = run_isolated(self, edition,
                                                GRID + ["--list", "--resume"])
                self.assertEqual(status, 0, out)
                self.assertEqual(out, (
                    NOTATION_DD + border_header() +
                    b"  Start Latitude=47.000,  Start Longitude=1.000 End "
                    b"Latitude=47.250 End Longitude=1.500    " +
                    scale_report(edition, 300000, ACTUAL[edition]) +
                    b"".join(b"%s 47.000000 %s\n" % (name.encode(),
                                                     lon.encode())
                             for name, lon in TILES[edition]) +
                    b"Tiles: 2\n"))
                self.assertEqual(os.listdir(cwd), [])

    def test_refusals_come_first(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status, cwd = run_isolated(self, edition,
                                                ["--list", "-f", "x"])
                self.assertEqual(status, 7, out)
                out, status, cwd = run_isolated(self, edition,
                                                ["--list", "-h"])
                self.assertEqual(status, 0)
                self.assertIn(b"Examples:", out)
                self.assertNotIn(b"Tiles:", out)


if __name__ == "__main__":
    unittest.main()
