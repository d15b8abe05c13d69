"""Both image sources' commands and the scrape edition's page parsing, run
for real against test doubles."""
import os
import unittest

from doubles import Run, after_announcement
from harness import build_setting
from test_fetch import GRID, SCRAPE_TILES, SIGNATURE, failcount

PAGE_LIMIT = 40000


def scrape(test, page, signature=SIGNATURE):
    """A scrape run over the two-tile grid, every page being `page`."""
    run = Run(test)
    run.page(page)
    out, status = run.run("scrape", GRID + ["-si", signature])
    return run, after_announcement(out), status


def image_commands(run):
    return [args for prog, args in run.calls()
            if prog == "wget" and args[args.index("-O") + 1] != "maps/tmp.htm"]


class DirectCommand(unittest.TestCase):
    def test_options_reach_wget_word_by_word(self):
        run = Run(self)
        out, status = run.run("direct", GRID + [
            "-v", "-c", "--no-proxy", "-C", "--header=X-A:$(id);`id`",
            "-r", "1", "-wld", "-P", "t"])
        self.assertEqual(status, 0, out)
        prog, args = run.calls()[0]
        self.assertEqual(prog, "wget")
        self.assertEqual(args[:-1], [
            "-nd", "-t", "7", "-T", "60", "--start-pos=0", "--max-redirect=0", "--no-proxy", "--header=X-A:$(id);`id`", "-O",
            "maps/t198-47.0000-1.0000.gif"])
        self.assertEqual(args[-1], (
            "http://%s/pub/agent.dll?qscr=mrdt&ID=%s"
            "&CenP=47.000000,1.000000&Lang=WLD0409&Alti=50&Size=1998,1998"
            "&Offs=0.000000,0.000000" % (build_setting("TILEGRAB_AGENT_HOST"),
                                         build_setting("TILEGRAB_AGENT_ID"))))


    def test_region_code_per_tile(self):
        # One row at 40 N across -30: two tiles on the American side, one
        # on the European.
        run = Run(self)
        out, status = run.run("direct", [
            "-f", "Dd", "-sla", "40", "-ela", "40.1", "-slo", "-31",
            "-elo", "-29.5", "-sc", "300000", "-p"])
        self.assertEqual(status, 0, out)
        addresses = [args[-1] for prog, args in run.calls() if prog == "wget"]
        self.assertEqual([a.split("&Lang=")[1][:7] for a in addresses],
                         ["USA0409", "USA0409", "EUR0809"])
        self.assertEqual([a.split("&CenP=")[1].split("&")[0]
                          for a in addresses],
                         ["40.000000,-31.000000", "40.000000,-30.232992",
                          "40.000000,-29.465983"])


class ScrapeCommands(unittest.TestCase):
    def test_page_asks_for_the_snapped_scale(self):
        run = Run(self)
        run.page(b'"http://img.test/cs/W500H300.gif"')
        grid = [a if a != "300000" else "290000" for a in GRID]
        out, status = run.run("scrape", grid + ["-si", SIGNATURE])
        self.assertEqual(status, 0, out)
        pages = [args[-1] for prog, args in run.calls()
                 if prog == "wget" and "maps/tmp.htm" in args]
        self.assertEqual(pages, [
            "http://%s/map/browse.cgi?lat=47.000000&lon=%s&scale=300000"
            "&icon=x" % (build_setting("TILEGRAB_PAGE_HOST"), lon)
            for _, lon in SCRAPE_TILES])
        image = image_commands(run)[0]
        self.assertEqual(image[image.index("-O") + 1],
                         "maps/%s.gif" % SCRAPE_TILES[0][0])


class ScrapePage(unittest.TestCase):
    def test_signature_beyond_the_page_limit(self):
        pad = b" " * (PAGE_LIMIT - len(SIGNATURE) + 1)
        run, out, status = scrape(self, pad + SIGNATURE.encode() +
                                  b'W500H300.gif"')
        message = b'Fatal error no "%s" in the file.\n' % SIGNATURE.encode()
        self.assertEqual((out, status), (message * 2 + failcount(2), 127))
        self.assertEqual(image_commands(run), [])

    def test_signature_at_the_end_of_the_limit(self):
        pad = b" " * (PAGE_LIMIT - len(SIGNATURE) - 13)
        run, out, status = scrape(self, pad + SIGNATURE.encode() +
                                  b'W500H300.gif"')
        self.assertEqual((out, status), (failcount(0), 0))

    def test_signature_behind_a_zero_byte(self):
        run, out, status = scrape(self, b'<html>\0<img src="http://img.test/'
                                        b'cs/W500H300.gif">')
        message = b'Fatal error no "%s" in the file.\n' % SIGNATURE.encode()
        self.assertEqual((out, status), (message * 2 + failcount(2), 127))

    def test_first_character_of_the_match_dropped(self):
        run, out, status = scrape(
            self, b'<img src=/cs/a_W500H300.gif">', signature="src=")
        self.assertEqual(status, 0, out)
        self.assertEqual(image_commands(run)[0][-2:],
                         ["--", "rc=/cs/a_W900H900.gif"])

    def test_size_marker_beyond_the_closing_quote(self):
        run, out, status = scrape(
            self, b'<img src="http://img.test/cs/a.gif"> W500H300.gif')
        self.assertEqual(status, 0, out)
        self.assertEqual(image_commands(run)[0][-1],
                         "http://img.test/cs/a.gif")

    def test_page_without_size_marker_or_closing_quote(self):
        cases = [
            (b'<img src="http://img.test/cs/a.gif">',
             b'Error no "W500H300.gif" after "%s" in the map page; the '
             b"page's format has changed, no image to fetch.\n"),
            (b'<img src="http://img.test/cs/a_W500H300.gif',
             b'Error no closing double quote after "%s" in the map page; the '
             b"page's format has changed, no image to fetch.\n"),
        ]
        for page, message in cases:
            with self.subTest(page):
                run, out, status = scrape(self, page)
                message %= SIGNATURE.encode()
                self.assertEqual((out, status),
                                 (message * 2 + failcount(2), 127))
                self.assertEqual(image_commands(run), [])

    def test_hostile_addresses_reach_wget_unchanged(self):
        tails = [
            "a b\tc", "it's", 'x\\"', "x;echo pwned>pwned;", "a&b&&c|d",
            "$(echo pwned>pwned)", "`echo pwned>pwned`", "${HOME}*?[a]~",
            "\nx\r",
        ]
        for tail in tails:
            with self.subTest(tail):
                address = "http://img.test/cs/" + tail + "_W900H900.gif"
                page = ('<img src="http://img.test/cs/' + tail +
                        '_W500H300.gif">').encode()
                if '"' in tail:  # the address ends at the first quote
                    address = "http://img.test/cs/" + tail.split('"')[0]
                    page += b"W500H300.gif"
                run, out, status = scrape(self, page)
                self.assertEqual(status, 0, out)
                self.assertEqual([p for p, _ in run.calls()],
                                 ["wget", "wget", "gif2png"] * 2)
                for args in image_commands(run):
                    self.assertEqual(args[-2:], ["--", address])
                self.assertEqual(os.listdir(run.cwd), ["maps"])

    def test_address_that_looks_like_an_option(self):
        run, out, status = scrape(self, b'<img src="-O/tmp/x_W500H300.gif">',
                                  signature='"')
        self.assertEqual(status, 0, out)
        name = SCRAPE_TILES[0][0]
        self.assertEqual(image_commands(run)[0], [
            "-nd", "-t", "7", "-T", "60", "--start-pos=0", "--max-redirect=0", "-q", "-O", "maps/%s.gif" % name, "--",
            "-O/tmp/x_W900H900.gif"])

    def test_failed_image_download(self):
        run = Run(self)
        run.page(b'"http://img.test/cs/W500H300.gif"')
        run.env["TG_WGET_STATUS"] = "0,4"  # page, then image of tile 1
        out, status = run.run("scrape", GRID + ["-si", SIGNATURE])
        self.assertEqual(status, 127, out)
        self.assertEqual(after_announcement(out), (
            b"Error Can't download gif file (%s.gif) to target directoy "
            b"(maps/)\n" % SCRAPE_TILES[0][0].encode()) + failcount(1))
        self.assertEqual([p for p, _ in run.calls()],
                         ["wget", "wget", "wget", "wget", "gif2png"])

    def test_missing_page_file(self):
        run = Run(self)
        run.page(b"")
        run.env["TG_WGET_WRITE"] = "0,0"  # wget says yes but writes no page
        out, status = run.run("scrape", GRID + ["-si", SIGNATURE])
        self.assertEqual(after_announcement(out), (
            b'Fatal error: can\'t open downloaded file "tmp.htm"\n' * 2 +
            failcount(2)))
        self.assertEqual(status, 127)


if __name__ == "__main__":
    unittest.main()
