"""The planning half of a run in both editions: the notation report, the
area and coordinate lines, the scale report and the announcement, and every
refusal on the way.  Runs of PlanningTest fetch no tile: the borders are
equal, or the run is refused, and PATH holds no program.  Those of
PlannedTilesTest fetch a few tiles from the test doubles."""
import os
import re
import unittest

from doubles import Run
from harness import (ANNOUNCEMENT, EDITIONS, NOTATION_DD, NOTATION_MM,
                     border_header, build_setting, centre_header,
                     run_isolated, scale_report)

END = b"\nFailcount: 0\n"
OFF_THE_EARTH = (b"\n*** The area lies beyond 90 degrees of latitude, where "
                 b"there is no ground: give latitudes from -90 to 90.\n")
PAGE = (b'<img src="http://' + build_setting("TILEGRAB_IMAGE_HOST").encode() +
        b'/cs/t_W500H300.gif">')
BAD_MINUTES = (b"\n*** Bad coordinates format. Use -f Dd switch for degrease "
               b"only format: DD.dddd. \n")
ACTUAL = {1000: 3950, 1500: 3950, 5000: 3950, 7500: 3950, 10000: 3950,
          300000: 197500, 3000000: 3160000, 75000000: 47400000,
          2000000000: 47400000}


def centre_line(lon, lat):
    return b"  Longitude=%s, Latitude=%s    " % (lon, lat)


def border_line(slat, slon, endlat, endlon):
    return (b"  Start Latitude=%s,  Start Longitude=%s End Latitude=%s "
            b"End Longitude=%s    " % (slat, slon, endlat, endlon))


def planned(edition, head, line, snapped, count):
    """Everything a run prints that plans and then fetches no tile."""
    return (head + line + scale_report(edition, snapped, ACTUAL[snapped]) +
            ANNOUNCEMENT % count + END)


class PlanningTest(unittest.TestCase):
    def check(self, edition, args, out, status):
        got_out, got_status, cwd = run_isolated(self, edition, args)
        self.assertEqual(got_out, out)
        self.assertEqual(got_status, status)
        return cwd

    def test_no_arguments(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.check(edition, [], NOTATION_MM + border_header() +
                           b"\n*** Please add Start Latitude:  -start-lat D\n",
                           10)

    def test_centre_mode_with_default_scale(self):
        # A size of 0 puts all four borders on the centre: nothing to fetch.
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                cwd = self.check(
                    edition, ["-la", "47", "-lo", "1", "-a", "0"],
                    planned(edition, NOTATION_MM + centre_header(b"0x0"),
                            centre_line(b"1.000", b"47.000"), 3000000, 0), 0)
                # The map index was opened, and so created, in maps/.
                with open(os.path.join(cwd, "maps", "maps.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"")

    def test_degrees_and_minutes_are_converted(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.check(
                    edition, ["-la", "47.30", "-lo", "-1.3015", "-a", "0",
                              "-md", "tiles", "-sc", "300000"],
                    planned(edition,
                            NOTATION_MM + centre_header(b"0x0", b"tiles/"),
                            centre_line(b"-1.503", b"47.500"), 300000, 0), 0)

    def test_centre_lines(self):
        # A size of 0 fetches nothing, so the centre line shows each value
        # as converted (or not) on its own.
        for edition in EDITIONS:
            for args, notation, lon, lat in (
                    # Exactly sixty minutes, as the doubles round.
                    (["-la", "0.60", "-lo", "10.60"], NOTATION_MM, b"11.000",
                     b"1.000"),
                    # A negative value is never refused.
                    (["-la", "-47.99", "-lo", "47.5999"], NOTATION_MM,
                     b"48.000", b"-48.650"),
                    (["-la", "-0.30", "-lo", "0.30"], NOTATION_MM, b"0.500",
                     b"-0.500"),
                    # The notation counts wherever it stands.
                    (["-la", "47.75", "-lo", "-1.75", "-f", "Dd"],
                     NOTATION_DD, b"-1.750", b"47.750"),
                    # Borders given as well are replaced: as given they
                    # would be refused.
                    (["-f", "Dd", "-sla", "9", "-ela", "1", "-slo", "9",
                      "-elo", "1", "-la", "5", "-lo", "6"], NOTATION_DD,
                     b"6.000", b"5.000")):
                with self.subTest(edition=edition, args=args):
                    self.check(edition, args + ["-a", "0"],
                               planned(edition,
                                       notation + centre_header(b"0x0"),
                                       centre_line(lon, lat), 3000000, 0), 0)

    def test_equal_borders(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.check(
                    edition, ["-f", "Dd", "-sla", "47", "-ela", "47", "-slo",
                              "8", "-elo", "9", "-md", "tiles"],
                    planned(edition, NOTATION_DD + border_header(b"tiles/"),
                            border_line(b"47.000", b"8.000", b"47.000",
                                        b"9.000"), 3000000, 0), 0)

    def test_rows_without_room_end_at_once(self):
        # A hundred billion degrees of rows, none of which can hold a tile:
        # the run announces nothing and ends, rather than walking them.
        head = NOTATION_DD + border_header()
        for edition in EDITIONS:
            for slon, elon in (("7", "7"), ("nan", "7"), ("7", "nan")):
                with self.subTest(edition=edition, slon=slon, elon=elon):
                    line = border_line(b"0.000", b"%.3f" % float(slon),
                                       b"100000000000.000",
                                       b"%.3f" % float(elon))
                    self.check(edition, ["-f", "Dd", "-sla", "0", "-ela",
                                         "1e11", "-slo", slon, "-elo", elon,
                                         "-sc", "1500", "-p"],
                               planned(edition, head, line, 1500, 0), 0)

    def test_count_uses_the_requested_scale(self):
        # 1250 snaps to 1000, whose tiles are fetched; counted at 1000 the
        # area would give 12, 6 and 30 tiles.
        line = border_line(b"47.000", b"8.000", b"47.010", b"8.010")
        borders = ["-f", "Dd", "-sla", "47", "-ela", "47.01", "-slo", "8",
                   "-elo", "8.01", "-sc", "1250", "-md", "tiles", "-p"]
        head = NOTATION_DD + border_header(b"tiles/")
        for edition, extra, count in (("direct", [], 6),
                                      ("direct", ["-r", "O"], 6),
                                      ("direct", ["-r", "l"], 4),
                                      ("direct", ["-R", "o"], 6),
                                      ("direct", ["-r", "0.5"], 6),
                                      ("direct", ["-R", "I"], 4),
                                      ("direct", ["-r", "10"], 4),
                                      ("scrape", [], 20),
                                      ("scrape", ["-r", "0"], 20)):
            with self.subTest(edition=edition, extra=extra):
                run = Run(self, quick=True)
                run.page(PAGE)
                out, status = run.run(edition, borders + extra)
                self.assertEqual(status, 0, out)
                self.assertTrue(out.startswith(
                    head + line + scale_report(edition, 1000, 3950) +
                    ANNOUNCEMENT % count), out)
                self.assertTrue(out.endswith(END), out)

    def test_scale_values(self):
        line = border_line(b"1.000", b"1.000", b"1.000", b"1.000")
        head = NOTATION_DD + border_header()
        for edition in EDITIONS:
            for value, snapped in (("0x1000", 5000), ("010", 1000),
                                   ("big", 3000000),
                                   ("99999999999", 2000000000),
                                   ("1", 1000),
                                   ("400000", 300000), ("299999", 300000),
                                   ("300001", 300000), ("1750", 1500),
                                   ("7500", 7500), ("10000", 10000),
                                   ("1037499999", 75000000),
                                   ("1037500000", 2000000000)):
                with self.subTest(edition=edition, value=value):
                    self.check(edition, ["-f", "Dd", "-sla", "1", "-ela", "1",
                                         "-slo", "1", "-elo", "1", "-sc",
                                         value],
                               planned(edition, head, line, snapped, 0), 0)

    def test_scales_below_one_are_refused(self):
        # Before anything else is printed or made.
        for edition in EDITIONS:
            for args, shown in ((["-sc", "0"], b"0"), (["-sc", "-5"], b"-5"),
                                (["-sc", "-99999999999"], b"-2147483648"),
                                (["--scales", "300000,0"], b"0")):
                with self.subTest(edition=edition, args=args):
                    cwd = self.check(
                        edition, ["-f", "Dd", "-sla", "1", "-ela", "2",
                                  "-slo", "1", "-elo", "2"] + args,
                        b"\n*** Bad scale: " + shown + b". Give the N of the "
                        b"map scale 1:N, 1 or more, such as -sc 100000.\n", 22)
                    self.assertEqual(os.listdir(cwd), [])

    def test_number_forms(self):
        head = NOTATION_DD + border_header()
        for edition in EDITIONS:
            for values, shown in (
                    (("0x1p4", "1e1x", "0x10p0", "10"),
                     (b"16.000", b"10.000", b"16.000", b"10.000")),
                    (("nan", "1", "nan", "1"),
                     (b"nan", b"1.000", b"nan", b"1.000")),
                    (("-inf", "1", "infinity", "1"),
                     (b"-inf", b"1.000", b"inf", b"1.000"))):
                with self.subTest(edition=edition, values=values):
                    args = ["-f", "Dd"]
                    for option, value in zip(("-sla", "-slo", "-ela", "-elo"),
                                             values):
                        args += [option, value]
                    self.check(edition, args,
                               planned(edition, head, border_line(*shown),
                                       3000000, 0), 0)

    def test_values_beyond_32_bits_end_soundly(self):
        # Whole degrees beyond 32 bits are still converted; such an area
        # lies beyond the pole, and is refused before it is walked.
        head = NOTATION_MM + border_header()
        line = border_line(b"3000000000.000", b"-10000000000.000",
                           b"3000000000.500", b"1.000")
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                self.check(edition, ["-sla", "3e9", "-ela", "3000000000.3",
                                     "-slo", "-1e10", "-elo", "1", "-sc",
                                     "1000"],
                           head + line + OFF_THE_EARTH, 14)

    def test_refusals_of_the_area(self):
        coord_1_1 = centre_line(b"1.000", b"1.000")
        cases = [
            (["-sla", "47.75", "-slo", "1", "-ela", "48", "-elo", "2"],
             NOTATION_MM + border_header() + BAD_MINUTES, 7),
            (["-sla", "47.30", "-slo", "1", "-ela", "48", "-elo", "1.75"],
             NOTATION_MM + border_header() + BAD_MINUTES, 7),
            (["-sla", "47.60", "-slo", "1", "-ela", "48", "-elo", "2"],
             NOTATION_MM + border_header() + BAD_MINUTES, 7),
            (["-sla", "1", "-slo", "inf", "-ela", "2", "-elo", "2"],
             NOTATION_MM + border_header() + BAD_MINUTES, 7),
            (["-la", "47", "-lo", "1.75", "-a", "0"],
             NOTATION_MM + centre_header(b"0x0") + BAD_MINUTES, 7),
            (["-la", "nan", "-lo", "1", "-a", "0"],
             NOTATION_MM + centre_header(b"0x0") + BAD_MINUTES, 7),
            (["-a", "40000"], NOTATION_MM + centre_header(b"40000x40000") +
             b"\n*** Please add Central point Latitude:  -la D\n", 8),
            (["-la", "47", "-a", "10"], NOTATION_MM + centre_header(b"10x10") +
             b"\n*** Please add Central point Longitude:  -lo D\n", 9),
            (["-sla", "999999999"], NOTATION_MM + border_header() +
             b"\n*** Please add Start Latitude:  -start-lat D\n", 10),
            (["-sla", "1"], NOTATION_MM + border_header() +
             b"\n*** Please add Start Longitude:  -start-lon D\n", 11),
            (["-sla", "1", "-slo", "1"], NOTATION_MM + border_header() +
             b"\n*** Please add End Latitude:  -end-lat D\n", 12),
            (["-sla", "1", "-slo", "1", "-ela", "2"],
             NOTATION_MM + border_header() +
             b"\n*** Please add End Longitude:  -end-lon D\n", 13),
            (["-la", "1", "-lo", "1", "-a", "40000.5x1"],
             NOTATION_MM + centre_header(b"40000x1") +
             b"\n*** Too large coverege area. \n", 14),
            (["-f", "Dd", "-sla", "2", "-ela", "1", "-slo", "1", "-elo", "2"],
             NOTATION_DD + border_header() +
             border_line(b"2.000", b"1.000", b"1.000", b"2.000") +
             b"*** Error  start latitude must be lower then end latitude.\n",
             14),
            (["-la", "1", "-lo", "1", "-a", "-5"],
             NOTATION_MM + centre_header(b"-5x-5") + coord_1_1 +
             b"*** Error  start latitude must be lower then end latitude.\n",
             14),
            (["-f", "Dd", "-sla", "1", "-ela", "2", "-slo", "2", "-elo", "1"],
             NOTATION_DD + border_header() +
             border_line(b"1.000", b"2.000", b"2.000", b"1.000") +
             b"*** Error  start longitude must be lower then end longitude.\n",
             15),
            (["-la", "1", "-lo", "1", "-a", "-5x5"],
             NOTATION_MM + centre_header(b"-5x5") + coord_1_1 +
             b"*** Error  start longitude must be lower then end longitude.\n",
             15),
        ]
        for edition in EDITIONS:
            for args, out, status in cases:
                with self.subTest(edition=edition, args=args):
                    self.check(edition, args, out, status)


class PlannedTilesTest(unittest.TestCase):
    def test_the_finest_scale_fetches_what_the_list_shows(self):
        args = ["-f", "Dd", "-sla", "47", "-ela", "47.05", "-slo", "8",
                "-elo", "8.05", "-sc", "1000", "-p"]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = Run(self, quick=True)
                run.page(PAGE)
                listed, status = run.run(edition, args + ["--list"])
                self.assertEqual(status, 0)
                names = [line.split(b" ")[0] for line in listed.split(b"\n")
                         if line.startswith(b"m4-") or
                         line.startswith(b"m1-")]
                self.assertGreater(len(names), 10)
                out, status = run.run(edition, args)
                self.assertEqual(status, 0, out[-300:])
                self.assertTrue(out.endswith(END), out[-300:])
                indexed = [line.split(b" ")[1][:-len(b".png")]
                           for line in run.index().split(b"\r\n") if line]
                self.assertEqual(indexed, names)

    def test_no_ground_beyond_the_poles(self):
        # Tiles centred beyond 90 degrees are neither fetched nor indexed,
        # and longitudes come back into -180..180 for the request, the
        # name and the index line; an area wholly beyond is refused.
        for edition in EDITIONS:
            for args in (["-la", "89.5", "-lo", "7", "-a", "300"],
                         ["-sla", "-91", "-ela", "-89", "-slo", "175",
                          "-elo", "185"]):
                with self.subTest(edition=edition, args=args):
                    run = Run(self, quick=True)
                    run.page(PAGE)
                    every = ["-f", "Dd", "-sc", "300000", "-p"] + args
                    listed, status = run.run(edition, every + ["--list"])
                    self.assertEqual(status, 0, listed)
                    self.assertIn(b"tilegrab: ", run.stderr)
                    out, status = run.run(edition, every)
                    self.assertEqual(status, 0, out[-300:])
                    lines = [line.split(b" ") for line in
                             run.index().split(b"\r\n") if line]
                    self.assertTrue(lines)
                    names = [line.split(b" ")[0] + b".png"
                             for line in listed.split(b"\n")
                             if line.startswith(b"m")]
                    self.assertEqual([line[1] for line in lines], names)
                    for line in lines:
                        lat, lon = float(line[5]), float(line[6])
                        self.assertLessEqual(abs(lat), 90.0)
                        self.assertLessEqual(abs(lon), 180.0)
                        named = re.match(rb"m\d+-(-?[\d.]+)-(-?[\d.]+)\.png$",
                                         line[1])
                        self.assertTrue(named, line[1])
                        self.assertAlmostEqual(float(named.group(1)), lat,
                                               delta=1e-4)
                        self.assertAlmostEqual(float(named.group(2)), lon,
                                               delta=1e-4)
                    # One line of what changed, and the note on what the
                    # walk misses of the area or fetches beyond it.
                    self.assertEqual(
                        [line for line in run.stderr.splitlines()
                         if not line.startswith(b"tilegrab: at actual scale ")],
                        run.stderr.splitlines()[:1], run.stderr)
            with self.subTest(edition=edition, beyond=True):
                run = Run(self, quick=True)
                out, status = run.run(edition, [
                    "-f", "Dd", "-la", "95", "-lo", "7", "-a", "100", "-p"])
                self.assertEqual(status, 14)
                self.assertTrue(out.endswith(OFF_THE_EARTH), out)
                self.assertEqual(os.listdir(run.cwd), [])

    def test_default_scale_and_image_size(self):
        # The scale report continues the coordinate line; the image size
        # that the resolution option gives shows in every index line.
        page = (b'<img src="http://' +
                build_setting("TILEGRAB_IMAGE_HOST").encode() +
                b'/cs/t_W500H300.gif">')
        head = (NOTATION_MM + centre_header(b"100x100") +
                centre_line(b"1.000", b"47.000"))
        for edition, extra, size in (("direct", [], [b"1332", b"1332"]),
                                     ("direct", ["-r", "1"],
                                      [b"1998", b"1998"]),
                                     ("scrape", [], [b"900", b"900"]),
                                     ("scrape", ["-r", "1"],
                                      [b"900", b"900"])):
            with self.subTest(edition=edition, extra=extra):
                run = Run(self)
                run.page(page)
                out, status = run.run(edition, ["-la", "47", "-lo", "1", "-a",
                                                "100", "-p"] + extra)
                self.assertEqual(out, head + scale_report(
                    edition, 3000000, 3160000) + ANNOUNCEMENT % 1 + END)
                self.assertEqual(status, 0)
                lines = run.index().split(b"\r\n")
                self.assertEqual(lines.pop(), b"")
                self.assertTrue(lines)
                for line in lines:
                    self.assertEqual(line.split(b" ")[3:5], size, line)


class NegativeZeroTest(unittest.TestCase):
    """A coordinate of -0 (a longitude wrapped from -360, a border given as
    -0) names the same ground as 0: written as 0 in the tile name, the
    request, the index line and the list alike."""

    def test_written_as_zero(self):
        cases = [
            (["-sla", "80", "-ela", "80.01", "-slo", "-360", "-elo", "-359.99"],
             b"80.0000-0.0000", b"80.000000 0.000000"),
            (["-sla", "-0", "-ela", "0.01", "-slo", "-0", "-elo", "0.01"],
             b"0.0000-0.0000", b"0.000000 0.000000"),
        ]
        for edition in EDITIONS:
            for area, name, centre in cases:
                with self.subTest(edition=edition, area=area):
                    args = ["-f", "Dd"] + area + ["-p"]
                    run = Run(self)
                    run.page(PAGE)
                    listed, status = run.run(edition, args + ["--list"])
                    self.assertEqual(status, 0, listed)
                    first = listed.split(b"\n")[3]
                    self.assertTrue(first.startswith(b"m"), listed)
                    self.assertEqual(first.split(b"-", 1)[1], name + b" " + centre)
                    out, status = run.run(edition, args)
                    self.assertEqual(status, 0, out)
                    index = run.index()
                    self.assertEqual(index.split(b"\r\n")[0].split(b" ", 2)[1],
                                     first.split(b" ")[0] + b".png")
                    self.assertTrue(index.split(b"\r\n")[0].endswith(b" " + centre))
                    words = b" ".join(w.encode() for _, argv in run.calls() for w in argv)
                    for text in (listed, index, words):
                        self.assertNotIn(b"-0.000000", text)
                        self.assertNotIn(b"--0.0000", text)
                    self.assertIn(b"0.000000", words)


if __name__ == "__main__":
    unittest.main()
