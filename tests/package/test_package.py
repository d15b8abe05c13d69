"""The Debian package of each edition this tree packages, built as
`make package` builds it: dpkg-deb shows the right fields and files,
lintian finds no error and no warning, the copyright file names the
licence of everything the programs hold, and unpacked into a scratch
folder its shell completion completes, and its own tilegrab, under the
emulator in a cross build, fetches the demo area with its own gif2png,
every tile indexed.  The package holds what `make install-*` stages and
the files Debian asks for (copyright, changelog, lintian overrides)."""

import gzip
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "completion"))

import support  # noqa: E402 (found through the path above)
import harness  # noqa: E402 (put on the path by support)
import imagecheck  # noqa: E402
import elf  # noqa: E402
from bash_completion import complete, completion_spec, make_tree  # noqa: E402

ROOT = support.ROOT
BUILD_DIR = os.environ.get("TILEGRAB_BUILD_DIR", "")
EDITIONS = os.environ.get("TILEGRAB_PACKAGE_EDITIONS", "").split()
ARCH = os.environ.get("TILEGRAB_DEB_ARCH", "")
COMPANIONS = os.environ.get("TILEGRAB_COMPANIONS", "").split()
STATIC = os.environ.get("TILEGRAB_STATIC", "") == "ON"
MANUAL_PAGES = sorted(name for name in os.listdir(os.path.join(ROOT, "man"))
                      if name.endswith(".1"))
# The image requests of a tile, by edition.
TILE_REQUEST = {"direct": "agent", "scrape": "image"}
DOC = "./usr/share/doc/tilegrab/"
COMPLETIONS = "./usr/share/bash-completion/completions/"
OVERRIDES = "./usr/share/lintian/overrides/tilegrab"
# A library each static program holds, as the copyright file's comment
# names it: what lintian itself would find in them.
STATIC_LIBRARIES = {"tilegrab": "Expat", "gif2png": "zlib", "tilegrab-overview": "libpng"}


def paragraphs(text):
    """The paragraphs of a machine-readable copyright file, each a dict of
    its fields (continuation lines joined with newlines)."""
    found = []
    for block in text.strip("\n").split("\n\n"):
        fields = {}
        name = None
        for line in block.split("\n"):
            if line.startswith(" "):
                fields[name] += "\n" + line[1:]
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        found.append(fields)
    return found


def project_version():
    path = os.path.join(BUILD_DIR, "generated", "build_settings.h")
    with open(path, encoding="utf-8") as header:
        return re.search(r'#define TILEGRAB_VERSION "([^"]+)"', header.read()).group(1)


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb"] + list(args), check=True, timeout=60,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")


class PackageTest(unittest.TestCase):
    def setUp(self):
        if not (BUILD_DIR and EDITIONS and ARCH):
            raise RuntimeError("TILEGRAB_BUILD_DIR, TILEGRAB_PACKAGE_EDITIONS and "
                               "TILEGRAB_DEB_ARCH are not set; run the tests through ctest")

    def test_each_package_fetches_the_demo_area(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                work = support.workdir(self)
                deb = self.build(edition, work)
                self.check_fields(deb, edition)
                self.check_contents(deb)
                root = os.path.join(work, "root")
                dpkg_deb("-x", deb, root)
                self.check_lintian(deb)
                self.check_programs(root)
                self.check_manual_pages(root)
                self.check_copyright(root)
                self.check_changelog(root)
                self.check_completion(root, work)
                self.check_demo(edition, root, work)

    def build(self, edition, work):
        done = subprocess.run(["sh", os.path.join(ROOT, "scripts", "make-deb"), BUILD_DIR,
                               edition, os.path.join(work, "dist")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        deb = done.stdout.decode().strip()
        self.assertEqual(os.path.basename(deb),
                         "tilegrab_%s_%s.deb" % (project_version(), ARCH))
        return deb

    def check_fields(self, deb, edition):
        fields = dict(re.findall(r"^([A-Za-z-]+): (.*)$", dpkg_deb("--field", deb), re.M))
        self.assertEqual(fields["Package"], "tilegrab")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Architecture"], ARCH)
        if STATIC:
            self.assertEqual(fields["Depends"], "wget")
            # The source packages of the libraries linked in.
            built_using = fields["Built-Using"].split(", ")
            for source in ("zlib", "libpng1.6", "expat"):
                self.assertTrue([b for b in built_using if b.startswith(source + " (= ")],
                                built_using)
        else:
            # wget, then the shared libraries the programs need.
            depends = fields["Depends"].split(", ")
            self.assertEqual(depends[0], "wget")
            for library in ("libc6", "libpng16-16", "libexpat1", "zlib1g"):
                self.assertTrue([d for d in depends if d.split(" ")[0] == library], depends)
        self.assertIn("(%s edition)" % edition, fields["Description"])
        self.assertTrue(fields["Maintainer"])
        self.assertGreater(int(fields["Installed-Size"]), 0)

    def check_contents(self, deb):
        files = {}
        for line in dpkg_deb("--contents", deb).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        expected = {"./usr/bin/" + name: "-rwxr-xr-x" for name in ["tilegrab"] + COMPANIONS}
        expected.update({"./usr/share/man/man1/%s.gz" % page: "-rw-r--r--"
                         for page in MANUAL_PAGES})
        expected.update({COMPLETIONS + name: "-rw-r--r--" for name in ["tilegrab"] + COMPANIONS})
        expected.update({DOC + "copyright": "-rw-r--r--", DOC + "changelog.gz": "-rw-r--r--"})
        if STATIC:
            expected[OVERRIDES] = "-rw-r--r--"
        self.assertEqual(files, expected)

    def check_lintian(self, deb):
        done = subprocess.run(["lintian", "--no-cfg", deb], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)
        report = done.stdout.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, report + done.stderr.decode("utf-8", "replace"))
        self.assertEqual([line for line in report.splitlines() if line[:2] in ("E:", "W:")],
                         [], report)

    def check_copyright(self, root):
        with open(os.path.join(root, DOC, "copyright"), encoding="utf-8") as f:
            found = paragraphs(f.read())
        header, files = found[0], [p for p in found if "Files" in p]
        self.assertTrue(header["Format"].startswith("https://www.debian.org/doc/"
                                                    "packaging-manuals/copyright-format/1.0"))
        self.assertEqual((files[0]["Files"], files[0]["License"]), ("*", "ISC"))
        licences = {p["License"].split("\n")[0]: p["License"] for p in found
                    if "License" in p and "Files" not in p}
        # The ISC licence is LICENSE's text.
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
            ours = f.read()
        self.assertEqual(["" if line == "." else line for line in licences["ISC"].split("\n")[1:]],
                         ours[ours.index("Permission"):].rstrip("\n").split("\n"))
        # Every short name a program's licence names has its text.
        by_program = {p["Files"]: p for p in files[1:]}
        for paragraph in by_program.values():
            self.assertTrue(paragraph["License"].startswith("ISC and "), paragraph)
            for name in paragraph["License"].split(" and "):
                self.assertIn(name, licences, paragraph)
                self.assertGreater(len(licences[name].split("\n")), 2, name)
        if STATIC:
            for program, library in STATIC_LIBRARIES.items():
                self.assertIn(library, by_program["usr/bin/" + program]["Comment"])
            self.assertEqual(set(by_program), {"usr/bin/" + name
                                               for name in ["tilegrab"] + COMPANIONS})

    def check_changelog(self, root):
        with gzip.open(os.path.join(root, DOC, "changelog.gz")) as f:
            packed = f.read()
        with open(os.path.join(ROOT, "changelog"), "rb") as f:
            self.assertEqual(packed, f.read())
        self.assertTrue(packed.startswith(b"tilegrab (%s) " % project_version().encode()),
                        packed[:80])

    def check_completion(self, root, work):
        """Sourced from the unpacked package: each program's file sets up its
        completion, `tilegrab --tr` completes to --track and -md to the
        directories of the folder."""
        folder = os.path.join(work, "completion")
        os.mkdir(folder)
        make_tree(folder)
        for name in ["tilegrab"] + COMPANIONS:
            path = os.path.join(root, COMPLETIONS, name)
            self.assertEqual(completion_spec(path, name), "complete -F _tilegrab_complete " + name)
        path = os.path.join(root, COMPLETIONS, "tilegrab")
        self.assertEqual(complete(path, ["tilegrab", "--tr"], folder), ["--track"])
        self.assertEqual(sorted(complete(path, ["tilegrab", "-md", ""], folder)),
                         ["maps", "old maps", "trips"])
        self.assertEqual(complete(path, ["tilegrab", "-p", "-md", "tr"], folder), ["trips"])

    def check_programs(self, root):
        # The tree's own tilegrab names the machine the programs are for.
        machine = elf.Elf(os.environ[harness.PROGRAM_VARIABLES["direct"]]).machine
        for name in ["tilegrab"] + COMPANIONS:
            program = elf.Elf(os.path.join(root, "usr", "bin", name))
            self.assertEqual(program.machine, machine, name)
            self.assertTrue(program.stripped, name + " is not stripped")
            if STATIC:
                self.assertTrue(program.static, name + " is not linked statically")

    def check_manual_pages(self, root):
        for page in MANUAL_PAGES:
            with gzip.open(os.path.join(root, "usr", "share", "man", "man1", page + ".gz")) as f:
                packed = f.read()
            with open(os.path.join(ROOT, "man", page), "rb") as f:
                self.assertEqual(packed, f.read(), page)

    def check_demo(self, edition, root, work):
        """`make demo`'s area: 40 km around 47 N 8 E at 1:300000."""
        tools = support.Tools(work, gif2png=os.path.join(root, "usr", "bin", "gif2png"))
        maps = os.path.join(work, "maps")
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            done = subprocess.run(
                harness.emulator() + [os.path.join(root, "usr", "bin", "tilegrab"), "-f", "Dd",
                                      "-la", "47", "-lo", "8", "-a", "40", "-sc", "300000",
                                      "-p", "-md", maps],
                cwd=work, env=tools.env(service.proxy), stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=support.RUN_TIMEOUT)
            requests = service.requests()
        out = done.stdout.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, out + done.stderr.decode("utf-8", "replace"))
        self.assertTrue(out.endswith("\nFailcount: 0\n"), out)

        with open(os.path.join(maps, "maps.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines.pop(), b"")
        tiles = [r for r in requests if r["kind"] == TILE_REQUEST[edition]]
        self.assertTrue(tiles)
        self.assertEqual(len(lines), len(tiles))
        names = []
        for line in lines:
            fields = line.decode("ascii").split(" ")
            self.assertEqual(fields[0], "FRITZ", line)
            names.append(fields[1])
            with open(os.path.join(maps, fields[1]), "rb") as f:
                width, height, _depth, _colour = imagecheck.png_header(f.read(64))
            self.assertEqual((str(width), str(height)), (fields[3], fields[4]), line)
        self.assertEqual(sorted(os.listdir(maps)), sorted(names + ["maps.txt", support.LOCK]))


if __name__ == "__main__":
    unittest.main()
