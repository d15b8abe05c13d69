"""The scrape edition end to end: map pages and their images through the
map service as wget's proxy, the project's gif2png, the maps on disk."""

import unittest

import support  # first: it puts the map service's modules on the path
import grid
import imagecheck
import routes

SCALE = 300000


def page_url(lat, lon):
    return "http://%s/map/browse.cgi?lat=%f&lon=%f&scale=%d&icon=x" % (
        support.PAGE_HOST, lat, lon, SCALE)


def image_url(lat, lon):
    return "http://%s/cs/lat%f_lon%f_s%d_W900H900.gif" % (support.IMAGE_HOST, lat, lon, SCALE)


class ScrapeEditionTest(unittest.TestCase):
    def test_an_area_in_europe(self):
        borders = (47.0, 8.0, 48.0, 9.0)
        work = support.workdir(self)
        tools = support.Tools(work)
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            run = support.run_tilegrab("scrape", tools, service.proxy, work,
                                       support.border_args(borders, SCALE) + ["-p"])
            requests = service.requests()
        tiles = grid.tiles(grid.SCRAPE, *borders, SCALE)
        names = [grid.tile_name(grid.SCRAPE, SCALE, lat, lon) for lat, lon in tiles]
        # The tiles of the grid's own example.
        self.assertEqual(names, [
            "m300-47.0000-8.0000", "m300-47.0000-8.7423", "m300-47.0000-9.4846",
            "m300-47.5192-8.0000", "m300-47.5192-8.7496", "m300-47.5192-9.4992"])

        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, support.expected_output(
            grid.SCRAPE, run.maps_dir, borders, SCALE, 4, "", 0))
        # GIFs converted and deleted, the page file removed.
        self.assertEqual(run.files(), sorted([n + ".png" for n in names] + ["maps.txt", support.LOCK]))
        self.assertEqual(run.read("maps.txt").decode("ascii"), "".join(
            grid.index_line(grid.SCRAPE, SCALE, lat, lon) for lat, lon in tiles))

        # Each tile: its page, then the image the page names, at 900x900.
        expected = []
        for lat, lon in tiles:
            expected += [("GET", page_url(lat, lon), support.PAGE_HOST, "page", 200),
                         ("GET", image_url(lat, lon), support.IMAGE_HOST, "image", 200)]
        self.assertEqual([(r["method"], r["url"], r["host"], r["kind"], r["status"])
                          for r in requests], expected)

        for name in names:
            with self.subTest(png=name):
                self.assertEqual(imagecheck.png_header(run.read(name + ".png"))[:2], (900, 900))
        lat, lon = tiles[5]
        sent = routes.respond(image_url(lat, lon), None, routes.Options())
        png = imagecheck.read_png(run.read(names[5] + ".png"))
        self.assertTrue(png.rgb() == imagecheck.read_gif(sent.body).rgb(), "PNG pixels differ")


if __name__ == "__main__":
    unittest.main()
