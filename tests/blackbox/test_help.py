"""The help texts: "-h" prints the edition's usage text and then the
example text, byte for byte, and ends the run with status 0."""
import re
import unittest

from harness import (EDITIONS, build_setting, no_programs_env, read_source,
                     run_isolated, run_tilegrab)

SYNOPSIS = (
    b'tilegrab [-la <latitude DD>] [-lo <longitude DD>]  [-slat, --start-lat <start latitude DD>] [-elat, --end-lat <end latitude D>] [-slon, --start-lon <start longitude D>] [-elon, --end-lon <end longitude D>]  [-sc <SCALE>] [-a <#>] [-p] [-md <DIR>] [-P <PREFIX>] [-h]\n')

OPTION_LINES = (
    b"  <-la <latitude D>> - Takes a latitude in format specified by -f switch and uses that as the latitude for the centerpoint of the area to be covered. This and '-lo', or '-sla', '-ela', '-slo', '-elo' is required.\n"
    b"   <-lo <longitude D>> - Takes a longitude in format specified by -f switch and uses that as the longitude for the centerpoint of the area to be covered. This and '-la', or '-sla', '-ela', '-slo', '-elo' is required.\n"
    b"  <-sla, --start-lat <start latitude D>> - Takes a latitude in format specified by -f switch and uses that as the start latitude for the area to be covered. This, '-ela', '-slo' and '-elo' or '-la' and '-lo' is required.\n"
    b"  <-ela --end-lat <end latitude D>> - Takes a latitude in format specified by -f switch and uses that as the end latitude for the area to be covered. This, '-sla', '-slo' and '-elo' or '-la' and '-lo' is required.\n"
    b"  <-slo --start-lon <start longitude D>> - Takes a longitude in format  specified by -f switch and uses that as the start longitude for the area to be covered. This, '-sla', '-ela' and '-elo' or '-la' and '-lo' is required.\n"
    b"  <-elo, --end-lon <end longitude D>> - Takes a longitude in format  specified by -f switch and uses that as the end longitude for the area to be covered. This, '-sla', '-ela' and '-slo' or '-la' and '-lo' is required.\n"
    b'  <-sc <SCALE>> - Scales of map(s) to download. Default: 3000000.\n'
    b"  <-a <#>> - Area to cover. number of kilometers square around the centerpoint. You can use a single number for square area. Or you can use '#x#' to do a rectangle, where the first number is distance in km (East-West direction) and the second number is distance km (Nodr-South).\n"
    b'  <-md <DIR>> - Override the default mapdir (maps/) with this value.\n'
    b'  <-P <PREFIX>> - Takes a prefix string to be used as the start of all saved map files. Default: "m".\n'
    b'  <-wld, --wld> - Do not use roadmap. Use relief map everywere.\n'
    b'  <-nowld, --nowld> - Do not use relief map everywere.\n'
    b'  <-h> Prints the usage page and exits.\n')

DIRECT_TAIL = (
    b'  <-v> - shows wget output (for debug) <-f DM, -f Dd> - Specify Coordinates format. Where: -f DM (default) - means format DD.MMmm (degrese and aafter point minutes). -f Dd means format DD.dddd degrease in fixed decimal format;\n'
    b'  <-r #> - specify map file resolution. Use -r 0 for low resolution (1332x1332 pixel). or -r 1 for high resolution (1998x1998 pixel). Default resolution 1332x1332.\n')

SCRAPE_TAIL = (
    b'  <-v> - shows wget output (for debug).\n'
    b' <-f DM, -f Dd> - Specify Coordinates format. Where: -f DM (default) - means format DD.MMmm (degrese and aafter point minutes). -f Dd means format DD.dddd degrease in fixed decimal format;\n'
    b' <-c> - specify additional parsms for wget command. <-si> - specify signature for search in downloaded html file.\n')

EXAMPLE_HEAD = (
    b'Examples:\n'
    b'  tilegrab -sla 36.5 -ela 59.0 -slo -9.5 -elo 19.0 -sc 300000 -md /home/QtPalmtop/wayscope/maps/ -P m -r 1\n'
    b'  tilegrab -la 47 -lo 1 -sc 300000 -a 3000x3000 -md /home/QtPalmtop/wayscope/maps/ -P m\n'
    b'  If you need use proxy run Console (terminal) and enter:\n')

EXAMPLE_MIDDLE = (
    b' then run tilegrab\n'
    b' Example:\n')

EXAMPLE_END = (
    b'# tilegrab\n')

EXAMPLE = (b"\n" + EXAMPLE_HEAD +
           b"  export http_proxy=http://proxy.example.com:<port number>\n" +
           EXAMPLE_MIDDLE +
           b"# export http_proxy=http://proxy.example.org:8080\n" +
           EXAMPLE_END)


def help_text(edition):
    if edition == "direct":
        usage = SYNOPSIS + b"\n" + OPTION_LINES + DIRECT_TAIL + b"\n"
    else:
        host = build_setting("TILEGRAB_PAGE_HOST").encode()
        usage = (SYNOPSIS + b"\n" +
                 b" Download maps covering region from " + host + b"\n" +
                 OPTION_LINES + SCRAPE_TAIL + b"\n\n")
    return usage + EXAMPLE


class HelpTest(unittest.TestCase):
    def run_help(self, edition, args):
        return run_tilegrab(edition, args, env=no_programs_env(self))

    def test_help_texts_exactly(self):
        for edition, lines in (("direct", 28), ("scrape", 31)):
            with self.subTest(edition=edition):
                out, status = self.run_help(edition, ["-h"])
                self.assertEqual(status, 0)
                self.assertEqual(out, help_text(edition))
                self.assertEqual(out.count(b"\n"), lines)
                self.assertTrue(out.endswith(b"\n"))

    def test_empty_lines_before_the_examples(self):
        before = {"direct": b"Default resolution 1332x1332.\n\n\nExamples:",
                  "scrape": b"downloaded html file.\n\n\n\nExamples:"}
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, _ = self.run_help(edition, ["-h"])
                self.assertIn(before[edition], out)

    def test_arguments_before_help_take_effect_and_after_it_do_not(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status = self.run_help(
                    edition, ["-c", "x", "-h", "-la", "-unknown", "-md"])
                self.assertEqual(status, 0)
                self.assertEqual(
                    out, b"\n Additional parameter to WGET: x \n" +
                    help_text(edition))

    def test_refusal_before_help_wins(self):
        for edition in EDITIONS:
            for args, status in ((["-x", "-h"], 4), (["-f", "D", "-h"], 7)):
                with self.subTest(edition=edition, args=args):
                    out, got = self.run_help(edition, args)
                    self.assertEqual(got, status)
                    self.assertNotIn(b"Examples:", out)

    def test_help_as_a_value_is_no_help(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status = self.run_help(edition, ["-P", "-h"])
                self.assertEqual(status, 10)
                self.assertNotIn(b"Examples:", out)

    def test_help_by_its_long_name_then_every_long_option(self):
        # The help as "-h" prints it, byte for byte, then one line for each
        # long option; the manual page's options are the ones listed.
        manual = {name for line in read_source("man/tilegrab.1").splitlines()
                  if line.startswith(".It ")
                  for name in re.findall(r"\bFl -([a-z][a-z-]*)", line)}
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status = self.run_help(edition, ["--help"])
                self.assertEqual(status, 0)
                self.assertEqual(self.run_help(edition, ["-h"])[0],
                                 help_text(edition))
                self.assertTrue(out.startswith(help_text(edition)))
                rest = out[len(help_text(edition)):].decode()
                head, lines = rest.split("Long options:\n")
                self.assertEqual(head, "\n")
                listed = set()
                for line in lines.splitlines():
                    self.assertRegex(line, r"^  --[a-z]")
                    self.assertLessEqual(len(line), 79)
                    left = line[2:].split("  ")[0]
                    listed |= {w.rstrip(",")[2:] for w in left.split()
                               if w.startswith("--")}
                self.assertEqual(listed, manual)

    def test_every_spelling_the_help_lists_is_an_option(self):
        # Each runs exactly as the option it stands beside in the help.
        # Equal latitudes: planned and announced, nothing fetched.
        def area(sla="-sla", ela="-ela", slo="-slo", elo="-elo"):
            return ["-f", "Dd", sla, "47", ela, "47", slo, "1", elo, "1.5"]
        cases = [
            (area(sla="-slat"), area()),
            (area(ela="-elat"), area()),
            (area(slo="-slon"), area()),
            (area(elo="-elon"), area()),
            (["--wld"] + area(), ["-wld"] + area()),
            # The spellings the prompts for a missing border ask for.
            (area("-start-lat", "-end-lat", "-start-lon", "-end-lon"),
             area()),
        ]
        for edition in EDITIONS:
            for args, like in cases:
                with self.subTest(edition=edition, args=args):
                    out, status, _ = run_isolated(self, edition, args)
                    self.assertEqual(status, 0, out)
                    self.assertEqual((out, status),
                                     run_isolated(self, edition, like)[:2])

    def test_road_map_options_undo_the_world_map_silently(self):
        for edition in EDITIONS:
            for spelling in ("-nowld", "--nowld"):
                with self.subTest(edition=edition, spelling=spelling):
                    out, status = self.run_help(edition, [spelling])
                    self.assertEqual(status, 10)
                    self.assertEqual(out, b"Coordinate format set to DD.MMmm\n"
                                     b"Downloading in directory: maps/  maps "
                                     b"which cover area between borders:\n"
                                     b"\n*** Please add Start Latitude:  "
                                     b"-start-lat D\n")


class VersionTest(unittest.TestCase):
    def test_version_edition_and_hosts(self):
        hosts = {
            "direct": b"map agent: %s, agent ID %s\n" % (
                build_setting("TILEGRAB_AGENT_HOST").encode(),
                build_setting("TILEGRAB_AGENT_ID").encode()),
            "scrape": b"map pages: %s, map images: %s\n" % (
                build_setting("TILEGRAB_PAGE_HOST").encode(),
                build_setting("TILEGRAB_IMAGE_HOST").encode()),
        }
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, status = run_tilegrab(edition, ["--version", "-x"],
                                           env=no_programs_env(self))
                self.assertEqual(status, 0)
                first, rest = out.split(b"\n", 1)
                self.assertRegex(first, rb"^tilegrab \d+\.\d+\.\d+ \(" +
                                 edition.encode() + rb" edition\)$")
                self.assertEqual(rest, hosts[edition])


if __name__ == "__main__":
    unittest.main()
