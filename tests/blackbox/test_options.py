"""The command line of both editions: refusals with their messages and
statuses, and how accepted values show in what the run prints."""
import unittest

from harness import (EDITIONS, NOTATION_DD, NOTATION_MM, border_header,
                     centre_header, run_isolated)

ASK_START_LAT = b"\n*** Please add Start Latitude:  -start-lat D\n"
ASK_CENTRE_LAT = b"\n*** Please add Central point Latitude:  -la D\n"
MAPS_DIR_TOO_LONG = b"\n*** Maps directory path too long.\n"
BAD_FORMAT = b"\n*** Bad format switch. Use -f Dd or -f DM.\n"
BAD_RESOLUTION = (b"\n*** Bad resolution switch. Use -r 0 (for 1332x1332 "
                  b"resolution) or -r 1 (for 1998x1998 resolution).\n")
WORLD = b"\n Using World geografic map view.\n"


def unknown(arg):
    return b"\n*** Unknow parameter: " + arg + b"\n"


def missing(arg):
    return b"\n*** Missing value for option: " + arg + b"\n"


def wget_param(text):
    return b"\n Additional parameter to WGET: " + text + b"\n"


def stops_at_start_lat(before=b"", notation=NOTATION_MM, maps_dir=b"maps/"):
    """A run that passes the options and then lacks its borders."""
    return before + notation + border_header(maps_dir) + ASK_START_LAT


class OptionsTest(unittest.TestCase):
    def check(self, editions, cases):
        for edition in editions:
            for args, out, status in cases:
                with self.subTest(edition=edition, args=args[:4]):
                    got_out, got_status, _ = run_isolated(self, edition, args)
                    self.assertEqual(got_out, out)
                    self.assertEqual(got_status, status)

    def test_refusals(self):
        self.check(EDITIONS, [
            (["-LA", "47"], unknown(b"-LA"), 4),
            (["-la=47"], unknown(b"-la=47"), 4),
            (["47"], unknown(b"47"), 4),
            (["-p", ""], unknown(b""), 4),
            (["-md", "d" * 148], MAPS_DIR_TOO_LONG, 5),
            (["-P", "p" * 19], b"\n*** File prefix too long.\n", 6),
            (["-f", "D"], BAD_FORMAT, 7),
            (["-f", "x"], BAD_FORMAT, 7),
            (["-c", "c" * 398], MAPS_DIR_TOO_LONG, 8),
            (["-C", "-nv", "-C", " " + "c" * 397], wget_param(b"-nv ") +
             MAPS_DIR_TOO_LONG, 8),
            (["-wld", "-c", "-nv", "-f", "x", "-wld"],
             WORLD + wget_param(b"-nv ") + BAD_FORMAT, 7),
        ])

    def test_value_option_standing_last(self):
        for arg in ("-la", "-sc", "-a", "-md", "-P", "-f", "-c", "-R"):
            self.check(EDITIONS, [([arg], missing(arg.encode()), 4),
                                  (["-p", "-v", arg], missing(arg.encode()),
                                   4)])

    def test_longest_accepted_values(self):
        self.check(EDITIONS, [
            (["-md", "d" * 147],
             stops_at_start_lat(maps_dir=b"d" * 147 + b"/"), 10),
            (["-P", "p" * 18], stops_at_start_lat(), 10),
            (["-c", "c" * 397],
             stops_at_start_lat(wget_param(b"c" * 397 + b" ")), 10),
        ])

    def test_maps_directory(self):
        self.check(EDITIONS, [
            (["-md", "tiles"], stops_at_start_lat(maps_dir=b"tiles/"), 10),
            (["-md", "tiles/"], stops_at_start_lat(maps_dir=b"tiles/"), 10),
            (["-md", "."], stops_at_start_lat(maps_dir=b"./"), 10),
            (["-md", "my maps"], stops_at_start_lat(maps_dir=b"my/"), 10),
            (["-md", "a/long/path", "-md", "."],
             stops_at_start_lat(maps_dir=b"./"), 10),
            (["-md", " "], stops_at_start_lat(), 10),
        ])

    def test_format_switch(self):
        self.check(EDITIONS, [
            (["-f", "MD"], stops_at_start_lat(notation=NOTATION_DD), 10),
            (["-f", "dd"], stops_at_start_lat(notation=NOTATION_DD), 10),
            (["-f", "Dd", "-f", "Dm"], stops_at_start_lat(), 10),
        ])

    def test_flags_and_confirmations(self):
        self.check(EDITIONS, [
            (["-wld", "-la", "47"], stops_at_start_lat(WORLD), 10),
            (["-p", "-v", "-WLD", "-p", "-v", "-wld"],
             stops_at_start_lat(WORLD + WORLD), 10),
            (["-c", "-nv", "-C", "--proxy=off"],
             stops_at_start_lat(wget_param(b"-nv ") +
                                wget_param(b"-nv --proxy=off ")), 10),
            (["-c", ""], stops_at_start_lat(wget_param(b" ")), 10),
        ])

    def test_centre_point_alone_is_border_mode(self):
        self.check(EDITIONS, [(["-la", "47", "-lo", "1"],
                               stops_at_start_lat(), 10)])

    def test_area_sizes(self):
        too_large = b"\n*** Too large coverege area. \n"
        self.check(EDITIONS, [
            (["-a", "3000"], NOTATION_MM + centre_header(b"3000x3000") +
             ASK_CENTRE_LAT, 8),
            (["-a", "3000x2000"], NOTATION_MM + centre_header(b"3000x2000") +
             ASK_CENTRE_LAT, 8),
            (["-a", "3000X2000"], NOTATION_MM + centre_header(b"3000x3000") +
             ASK_CENTRE_LAT, 8),
            (["-a", "3000x"], NOTATION_MM + centre_header(b"3000x999999999") +
             too_large, 14),
            (["-a", "none"], stops_at_start_lat(), 10),
            (["-la", "north", "-lo", "1", "-a", "10"],
             NOTATION_MM + centre_header(b"10x10") + ASK_CENTRE_LAT, 8),
        ])

    def test_direct_resolution_switch(self):
        self.check(["direct"], [
            (["-r", value], stops_at_start_lat(), 10)
            for value in ("0", "o", "O", "0.5", "1", "l", "I", "10")
        ] + [
            (["-R", value], BAD_RESOLUTION, 7) for value in ("i", "L", "2", "")
        ] + [(["-si", "x"], unknown(b"-si"), 4), (["-r"], missing(b"-r"), 4)])

    def test_scrape_signature_and_ignored_resolution(self):
        forty = b"\"http://" + b"s" * 32
        self.check(["scrape"], [
            (["-R", "1"],
             stops_at_start_lat(b"\n*** Signature changed to: 1.\n"), 10),
            (["-si", forty.decode()],
             stops_at_start_lat(b"\n*** Signature changed to: " +
                                forty[:39] + b".\n"), 10),
            (["-si", "a b "],
             stops_at_start_lat(b"\n*** Signature changed to: a b .\n"), 10),
            (["-r", "1"], stops_at_start_lat(), 10),
            (["-r", "-h"], stops_at_start_lat(), 10),
            (["-p", "-r"], stops_at_start_lat(), 10),
        ])


if __name__ == "__main__":
    unittest.main()
