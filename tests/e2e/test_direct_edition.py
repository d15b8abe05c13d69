"""The direct edition end to end: the real wget through the map service
as its proxy, the project's gif2png, and the maps on disk."""

import unittest

import support  # first: it puts the map service's modules on the path
import grid
import imagecheck
import routes

SCALE = 300000


def agent_url(edition, lat, lon, lang):
    return ("http://%s/pub/agent.dll?qscr=mrdt&ID=%s&CenP=%f,%f&Lang=%s&Alti=50"
            "&Size=%d,%d&Offs=0.000000,0.000000"
            % (support.AGENT_HOST, support.AGENT_ID, lat, lon, lang, edition.size, edition.size))


class DirectEditionTest(unittest.TestCase):
    def fetch(self, edition, borders, *extra, maps_dir=None):
        """Runs the direct edition over the borders; returns the run, the
        requests the service saw and the tiles expected."""
        work = support.workdir(self)
        tools = support.Tools(work)
        with support.MapService(work) as service:
            run = support.run_tilegrab("direct", tools, service.proxy, work,
                                       support.border_args(borders, SCALE) + ["-p"] + list(extra),
                                       maps_dir=maps_dir)
            requests = service.requests()
        return run, requests, grid.tiles(edition, *borders, SCALE)

    def assert_maps(self, run, edition, tiles, announced, borders, printed_dir=None):
        """Exit status, output, files and map index of a run without failures."""
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, support.expected_output(
            edition, printed_dir or run.maps_dir, borders, SCALE, announced, "", 0))
        names = [grid.tile_name(edition, SCALE, lat, lon) for lat, lon in tiles]
        self.assertEqual(run.files(), sorted([n + ".png" for n in names] + ["maps.txt", support.LOCK]))
        self.assertEqual(run.read("maps.txt").decode("ascii"),
                         "".join(grid.index_line(edition, SCALE, lat, lon) for lat, lon in tiles))
        for name in names:
            with self.subTest(png=name):
                width, height, _depth, colour = imagecheck.png_header(run.read(name + ".png"))
                self.assertEqual((width, height, colour), (edition.size, edition.size, 3))

    def test_an_area_in_europe(self):
        # The area of the grid's own example: six tiles in two rows.
        borders = (47.0, 8.0, 48.0, 9.0)
        run, requests, tiles = self.fetch(grid.DIRECT, borders)
        self.assertEqual([grid.tile_name(grid.DIRECT, SCALE, *t) for t in tiles], [
            "m198-47.0000-8.0000", "m198-47.0000-8.8615", "m198-47.0000-9.7231",
            "m198-47.5972-8.0000", "m198-47.5972-8.8713", "m198-47.5972-9.7426"])
        self.assert_maps(run, grid.DIRECT, tiles, 2, borders)
        self.assertEqual([(r["method"], r["url"], r["host"], r["status"]) for r in requests],
                         [("GET", agent_url(grid.DIRECT, lat, lon, "EUR0809"), support.AGENT_HOST,
                           200) for lat, lon in tiles])
        self.assertEqual(list(requests[0]["query"]),
                         ["qscr", "ID", "CenP", "Lang", "Alti", "Size", "Offs"])

        # The PNG holds the very picture the service sent for the tile.
        lat, lon = tiles[4]
        sent = routes.respond(agent_url(grid.DIRECT, lat, lon, "EUR0809"), None, routes.Options())
        png = imagecheck.read_png(run.read(grid.tile_name(grid.DIRECT, SCALE, lat, lon) + ".png"))
        self.assertTrue(png.rgb() == imagecheck.read_gif(sent.body).rgb(), "PNG pixels differ")

    def test_region_code_follows_each_tile(self):
        # Four tiles about 30 W: two on the American side, one south and
        # one north of the European maps' southern limit of 36.2 N.
        borders = (35.9, -30.5, 36.5, -30.0)
        run, requests, tiles = self.fetch(grid.DIRECT, borders)
        self.assert_maps(run, grid.DIRECT, tiles, 1, borders)
        self.assertEqual([r["url"] for r in requests], [
            agent_url(grid.DIRECT, lat, lon, lang) for (lat, lon), lang
            in zip(tiles, ["USA0409", "WLD0409", "USA0409", "EUR0809"])])

    def test_high_resolution_world_view_in_the_south_west(self):
        borders = (-33.9, -70.7, -33.8, -70.6)
        run, requests, tiles = self.fetch(grid.DIRECT_HIGH, borders, "-r", "1", "-wld")
        self.assertEqual([grid.tile_name(grid.DIRECT_HIGH, SCALE, *t) for t in tiles],
                         ["m198--33.9000--70.7000", "m198--33.9000--69.5757"])
        self.assertTrue(run.stdout.startswith("\n Using World geografic map view.\n"), run.stdout)
        run.stdout = run.stdout[len("\n Using World geografic map view.\n"):]
        self.assert_maps(run, grid.DIRECT_HIGH, tiles,
                         grid.announced(grid.DIRECT_HIGH, *borders, SCALE), borders)
        self.assertEqual([r["url"] for r in requests],
                         [agent_url(grid.DIRECT_HIGH, lat, lon, "WLD0409") for lat, lon in tiles])

    def test_maps_directory_that_looks_like_an_option(self):
        # The converter is handed "./-maps/TILE.gif", which it cannot take
        # for its options.
        borders = (47.0, 8.0, 47.1, 8.5)
        run, _, tiles = self.fetch(grid.DIRECT, borders, maps_dir="-maps")
        self.assertEqual(len(tiles), 2)
        self.assert_maps(run, grid.DIRECT, tiles, 1, borders, printed_dir="-maps")


if __name__ == "__main__":
    unittest.main()
