"""What the map page of a large maps directory costs, side by side in one
run: tilegrab-mappage writing it the first time (every reduced copy made)
and the second (every copy kept), and headless Chromium opening it,
showing the whole directory, with the reduced copies and with the full
PNGs (the page's data with its copies taken out), as ratios.  Then, on a
directory of --overview-tiles tiles, tilegrab-overview before the copies
are made (every PNG decoded whole) and after (every copy read instead).

The directory holds --tiles tiles in a grid of the direct edition at
1:10000, as `tilegrab --list` plans them, each PNG a copy of one tile the
loopback map service drew (fetched once).  A tile's cost in the browser is
its decoded image: with the copies it is a 64th of the PNG's.

Browser memory is the summed resident size of Chromium's processes once
every image in view has loaded.  This is a benchmark, not a test; `make
bench-map-page` runs it.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "browser"))

import browser  # noqa: E402 (found through the path above)
import support  # noqa: E402

LOAD_TIMEOUT = 600


def plan(tilegrab, tiles):
    """(name, lat, lon) of at least `tiles` tiles, as tilegrab plans them."""
    north = 47.0
    while True:
        listed = subprocess.run(
            [tilegrab, "-f", "Dd", "-sla", "47", "-ela", "%.3f" % north, "-slo", "8",
             "-elo", "8.6", "-sc", "10000", "--list"],
            check=True, stdout=subprocess.PIPE, text=True, timeout=60).stdout
        rows = re.findall(r"^(m\S+) (\S+) (\S+)$", listed, re.M)
        if len(rows) >= tiles:
            return rows[:tiles]
        north += 0.05


def make_directory(build, work, tiles, name="maps"):
    work = os.path.join(work, name + "-work")
    os.mkdir(work)
    tools = support.Tools(work)
    with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
        one = support.run_tilegrab("direct", tools, service.proxy, work,
                                   ["-f", "Dd", "-la", "47", "-lo", "8", "-a", "1", "-sc",
                                    "10000", "-p"], maps_dir="one")
    if one.status != 0:
        raise RuntimeError("the one tile did not come: " + one.stderr)
    first = open(os.path.join(one.maps_dir, "maps.txt"), encoding="ascii").readline().split()
    source = os.path.join(one.maps_dir, first[1])
    maps = os.path.join(work, name)
    os.mkdir(maps)
    with open(os.path.join(maps, "maps.txt"), "w", encoding="ascii", newline="") as index:
        for name, lat, lon in plan(os.path.join(build, "direct", "tilegrab"), tiles):
            shutil.copyfile(source, os.path.join(maps, name + ".png"))
            index.write("FRITZ %s.png %s %s %s %s %s\r\n" % (name, first[2], first[3],
                                                            first[4], lat, lon))
    return maps


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=3600)
    return time.monotonic() - start


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry, encoding="ascii", errors="replace") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def resident_mib(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid, encoding="ascii") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        except OSError:
            pass
    return total / 1024


def open_page(page):
    """Seconds until every image in view has loaded, MiB resident then and
    MiB resident on an empty page before."""
    b = browser.Browser()
    try:
        b.driver.set_page_load_timeout(LOAD_TIMEOUT)
        b.driver.get("about:blank")
        time.sleep(1)
        empty = resident_mib(descendants(b.driver.service.process.pid))
        start = time.monotonic()
        b.driver.get("file://" + page)
        browser.WebDriverWait(b.driver, LOAD_TIMEOUT).until(
            lambda d: d.execute_script("return !!window.tilegrabPage"))
        browser.WebDriverWait(b.driver, LOAD_TIMEOUT, poll_frequency=0.05).until(
            lambda d: d.execute_script(
                "return tilegrabPage.placed().every(function (p) { return p.loaded; })"))
        seconds = time.monotonic() - start
        shown = len(b.run("return tilegrabPage.placed()"))
        memory = resident_mib(descendants(b.driver.service.process.pid))
        return seconds, memory, shown, empty
    finally:
        b.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--tiles", type=int, default=2000)
    parser.add_argument("--overview-tiles", type=int, default=10000)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.setdefault("TILEGRAB_DIRECT", os.path.join(build, "direct", "tilegrab"))
    os.environ.setdefault("TILEGRAB_TOOLS_DIR", os.path.join(build, "tools"))
    mappage = os.path.join(build, "tools", "tilegrab-mappage")
    work = tempfile.mkdtemp(prefix="tilegrab-page-bench-")
    try:
        maps = make_directory(build, work, args.tiles)
        first = timed([mappage, maps])
        second = timed([mappage, maps])
        page = os.path.join(maps, "maps.html")
        reduced = open_page(page)
        data = os.path.join(maps, "maps-page", "data.js")
        with open(data, encoding="utf-8") as f:
            text = f.read()
        with open(data, "w", encoding="utf-8") as f:
            f.write(re.sub(r'"reduced":"[^"]*"', '"reduced":""', text))
        whole = open_page(page)
        print("map page of %d tiles (1332x1332, direct edition, 1:10000)" % args.tiles)
        print("  tilegrab-mappage, reduced copies made: %8.2f s" % first)
        print("  tilegrab-mappage, reduced copies kept: %8.2f s  (%.3f of the first)" %
              (second, second / first))
        print("  opened, whole directory in view, with the reduced copies: "
              "%.2f s, %.0f MiB (%.0f MiB on an empty page), %d images" %
              (reduced[0], reduced[1], reduced[3], reduced[2]))
        print("  opened, whole directory in view, with the full PNGs:      "
              "%.2f s, %.0f MiB (%.0f MiB on an empty page), %d images" %
              (whole[0], whole[1], whole[3], whole[2]))
        print("  ratio, copies to full PNGs: %.3f of the time, %.3f of the memory "
              "above the empty page" % (reduced[0] / whole[0],
                                        (reduced[1] - reduced[3]) / (whole[1] - whole[3])))
        overview_of(build, work, args.overview_tiles, mappage)
    finally:
        shutil.rmtree(work, True)


def overview_of(build, work, tiles, mappage):
    maps = make_directory(build, work, tiles, "overview")
    overview = os.path.join(build, "tools", "tilegrab-overview")
    whole = timed([overview, maps])
    made = timed([mappage, maps])
    copies = timed([overview, maps])
    again = timed([overview, maps])
    print("overview of %d tiles (1332x1332, -w 1600)" % tiles)
    print("  tilegrab-overview, every PNG decoded whole: %8.2f s" % whole)
    print("  tilegrab-mappage, its reduced copies made:   %8.2f s" % made)
    print("  tilegrab-overview, the copies read:          %8.2f s  (%.3f of the whole PNGs)" %
          (copies, copies / whole))
    print("  tilegrab-overview, again:                    %8.2f s  (%.3f of the whole PNGs)" %
          (again, again / whole))


if __name__ == "__main__":
    main()
