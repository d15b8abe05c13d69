"""A whole run of 100 tiles against the loopback map service, timed.

For each edition asked for, tilegrab fetches one row of 100 tiles through
tools/mapservice (wget's HTTP proxy), held with wget and gif2png to one
core (taskset), the service on other cores:

- with the pause, against its floor: the sum of the run's downloads (a
  bare shell loop of the same wget commands, timed whole) plus 100
  seconds, one second of pause a tile;
- with -p, against a bare shell loop of the same wget and gif2png
  commands, what a user would write instead.

The commands of both loops are the run's own, read from the service's log
of requests (the same addresses, in the same order).  Each -p run and
loop is repeated --runs times and the median taken; the paused run, which
lasts its 100 seconds, once.  A ratio of 1.00 is no cost over the floor
or the loop.  This is a benchmark, not a test: nothing here passes or
fails beyond reporting whether the goals (both ratios at most 1.02) are
met.
"""

import argparse
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TILES = 100
GOAL = 1.02
# One row at 47 N from 8 E, at 1:300000: exactly 100 tiles in each
# edition (the scrape edition's tiles are narrower).
AREAS = {
    "direct": ["-f", "Dd", "-sla", "47", "-ela", "47.5", "-slo", "8",
               "-elo", "93", "-sc", "300000"],
    "scrape": ["-f", "Dd", "-sla", "47", "-ela", "47.5", "-slo", "8",
               "-elo", "81", "-sc", "300000"],
}
# What tilegrab's wget and gif2png commands begin with (fetch/commands.cpp).
WGET = ["wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0", "--max-redirect=0", "-q", "-O"]
GIF2PNG = ["gif2png", "-O", "-d"]


def image_host(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("TILEGRAB_IMAGE_HOST:STRING="):
                return line.split("=", 1)[1].strip() or "img.example.com"
    return "img.example.com"


class Service:
    """tools/mapservice on a free loopback port, logging every request."""

    def __init__(self, root, build, work, cores):
        self.log = os.path.join(work, "requests.log")
        open(self.log, "w").close()
        self.proc = subprocess.Popen(
            ["taskset", "-c", cores, sys.executable,
             os.path.join(root, "tools", "mapservice", "mapservice.py"),
             "--port", "0", "--image-host", image_host(build),
             "--log", self.log, "--max-seconds", "3600"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("mapservice listening on 127.0.0.1:"):
            self.stop()
            sys.exit("bench-run: the map service did not start")
        self.port = int(line.rsplit(":", 1)[1])

    def requests(self):
        """The logged requests since the last call: (kind, url)."""
        with open(self.log, encoding="utf-8") as f:
            records = [json.loads(line) for line in f if line.strip()]
        open(self.log, "w").close()
        return [(r["kind"], r["url"]) for r in records]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def environment(build, work, port):
    env = {k: v for k, v in os.environ.items()
           if k.lower() not in ("http_proxy", "https_proxy", "no_proxy")}
    env["PATH"] = os.path.join(build, "tools") + os.pathsep + env["PATH"]
    env["http_proxy"] = "http://127.0.0.1:%d" % port
    wgetrc = os.path.join(work, "wgetrc")
    open(wgetrc, "w").close()
    env["WGETRC"] = wgetrc
    return env


def timed(argv, env, cwd):
    start = time.monotonic()
    result = subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("bench-run: %s ended with status %d"
                 % (" ".join(argv[:4]), result.returncode))
    return seconds


def fresh_dir(work, name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.mkdir(path)
    return path


def loop_script(requests, maps, convert):
    """The shell loop of the run's commands: its wget commands in order,
    each image followed by its conversion when `convert`."""
    lines = ["set -e"]
    for n, (kind, url) in enumerate(requests):
        if kind == "page":
            out = os.path.join(maps, "tmp.htm")
        elif kind in ("agent", "image"):
            out = os.path.join(maps, "t%03d.gif" % n)
        else:
            sys.exit("bench-run: the run asked for %s (%s)" % (url, kind))
        lines.append(shlex.join(WGET + [out, url]))
        if convert and kind != "page":
            lines.append(shlex.join(GIF2PNG + [out]))
    return "\n".join(lines) + "\n"


def tiles_in(maps):
    with open(os.path.join(maps, "maps.txt"), encoding="ascii") as f:
        return sum(1 for line in f if line.startswith("FRITZ "))


def bench_edition(edition, args, service, env, work):
    tilegrab = os.path.join(args.build, edition, "tilegrab")
    one_core = ["taskset", "-c", args.core]
    area = AREAS[edition]

    def run(extra, name):
        maps = fresh_dir(work, name)
        seconds = timed(one_core + [tilegrab] + area + extra +
                        ["--no-progress", "-md", maps + "/"], env, work)
        if tiles_in(maps) != TILES:
            sys.exit("bench-run: %s run indexed %d tiles, not %d"
                     % (edition, tiles_in(maps), TILES))
        return seconds

    def loop(requests, convert, name):
        maps = fresh_dir(work, name)
        script = os.path.join(work, name + ".sh")
        with open(script, "w", encoding="utf-8") as f:
            f.write(loop_script(requests, maps, convert))
        return timed(one_core + ["sh", script], env, work)

    polite, bare, downloads = [], [], []
    requests = None
    for _ in range(args.runs):
        service.requests()
        polite.append(run(["-p"], "polite"))
        got = service.requests()
        if requests is not None and got != requests:
            sys.exit("bench-run: two -p runs asked for different addresses")
        requests = got
        bare.append(loop(requests, True, "bare"))
        downloads.append(loop(requests, False, "downloads"))
    service.requests()
    paused = run([], "paused")
    if service.requests() != requests:
        sys.exit("bench-run: the paused run asked for other addresses")
    download = statistics.median(downloads)
    return {
        "edition": edition,
        "requests": len(requests),
        "paused": paused,
        "floor": download + TILES,
        "downloads": download,
        "polite": statistics.median(polite),
        "bare": statistics.median(bare),
    }


def report(results):
    print("| edition | requests | paused run | floor (downloads + %d s) | "
          "ratio | -p run | bare loop | ratio |" % TILES)
    print("|---|---|---|---|---|---|---|---|")
    met = True
    for r in results:
        paused_ratio = r["paused"] / r["floor"]
        polite_ratio = r["polite"] / r["bare"]
        met = met and paused_ratio <= GOAL and polite_ratio <= GOAL
        print("| %s | %d | %.2f s | %.2f s (%.2f + %d) | %.3f | %.2f s | "
              "%.2f s | %.3f |"
              % (r["edition"], r["requests"], r["paused"], r["floor"],
                 r["downloads"], TILES, paused_ratio, r["polite"], r["bare"],
                 polite_ratio))
    print()
    print("goal (both ratios at most %.2f): %s" % (GOAL, "met" if met else "NOT met"))


def main(argv):
    parser = argparse.ArgumentParser(prog="run_bench.py", description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build directory")
    parser.add_argument("--editions", default="direct,scrape")
    parser.add_argument("--core", default="2",
                        help="the core tilegrab, wget and gif2png are held to")
    parser.add_argument("--service-cores", default="3-5",
                        help="the cores of the map service")
    parser.add_argument("--runs", type=int, default=3,
                        help="-p runs and loops, the median taken")
    args = parser.parse_args(argv)
    args.build = os.path.abspath(args.build)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for tool in ("taskset", "wget"):
        if shutil.which(tool) is None:
            sys.exit("bench-run: %s is not installed; run make deps" % tool)
    with tempfile.TemporaryDirectory(prefix="tilegrab-bench-run-") as work:
        service = Service(root, args.build, work, args.service_cores)
        try:
            env = environment(args.build, work, service.port)
            results = [bench_edition(e, args, service, env, work)
                       for e in args.editions.split(",")]
        finally:
            service.stop()
    report(results)


if __name__ == "__main__":
    main(sys.argv[1:])
