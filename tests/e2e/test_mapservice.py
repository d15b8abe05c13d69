"""The loopback map service on its own, reached through urllib as wget
reaches it: as an HTTP proxy."""

import collections
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import support
import imagecheck
import mapservice
import routes
import tiles

for _name in ("no_proxy", "NO_PROXY"):
    os.environ.pop(_name, None)

AGENT = ("http://%s/pub/agent.dll?qscr=mrdt&ID=8KPdW.&CenP=%s&Lang=%s&Alti=%s&Size=%s"
         "&Offs=0.000000,0.000000")
PAGE = "http://%s/map/browse.cgi?lat=%s&lon=%s&scale=%s&icon=x"


def agent_url(cenp="47.000000,1.000000", lang="EUR0809", alti="50", size="1332,1332"):
    return AGENT % (support.AGENT_HOST, cenp, lang, alti, size)


def fetch(service, url, proxied=True):
    """(status, content type, body) of one GET."""
    handlers = [urllib.request.ProxyHandler({"http": service.proxy} if proxied else {})]
    opener = urllib.request.build_opener(*handlers)
    try:
        with opener.open(url, timeout=30) as answer:
            return answer.status, answer.headers["Content-Type"], answer.read()
    except urllib.error.HTTPError as err:
        with err:
            return err.code, err.headers["Content-Type"], err.read()


def most_common(pixels):
    return collections.Counter(pixels).most_common(1)[0][0]


class ServiceCase(unittest.TestCase):
    """Starts one service per test class; subclasses name its options."""

    service_args = ()

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="mapservice-test-")
        cls.service = support.MapService(cls.dir, *cls.service_args).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()
        shutil.rmtree(cls.dir, True)

    def gif(self, url):
        status, kind, body = fetch(self.service, url)
        self.assertEqual((status, kind), (200, "image/gif"), body[:200])
        return imagecheck.read_gif(body)


class AgentTest(ServiceCase):
    def test_answers_a_gif_of_the_requested_size(self):
        for size, (w, h) in [("1332,1332", (1332, 1332)), ("1998,1998", (1998, 1998)),
                             ("64,17", (64, 17)), ("1,1", (1, 1))]:
            with self.subTest(size=size):
                picture = self.gif(agent_url(size=size))
                self.assertEqual((picture.width, picture.height), (w, h))
                self.assertEqual(picture.palette[:len(tiles.PALETTE)], tiles.PALETTE)

    def test_background_names_the_region_code(self):
        seen = {}
        for lang in ("EUR0809", "USA0409", "WLD0409", "XYZ0000"):
            with self.subTest(lang=lang):
                picture = self.gif(agent_url(lang=lang))
                seen[lang] = most_common(picture.pixels)
                self.assertEqual(seen[lang], tiles.region_colour(lang))
        self.assertEqual(len(set(seen.values())), 4, seen)

    def test_crosshair_marks_the_centre(self):
        picture = self.gif(agent_url(size="601,401"))
        self.assertEqual(picture.pixels[200 * 601 + 300], tiles.RED)

    def test_graticule_lies_on_whole_degrees(self):
        # Centre 47.1 N 1.1 E: the lines of 47 N and 1 E cross the tile
        # where the tile's own extent puts them.
        w = h = 1332
        picture = self.gif(agent_url(cenp="47.100000,1.100000", size="%d,%d" % (w, h)))
        lat_span, lon_span = tiles.agent_spans(50, w, h, 47.1)
        y = round((47.1 + lat_span / 2 - 47.0) / lat_span * h)
        x = round((1.0 - (1.1 - lon_span / 2)) / lon_span * w)
        row = picture.pixels[y * w:(y + 1) * w]
        column = picture.pixels[x::w]
        self.assertGreater(row.count(tiles.GRID), w * 0.8)
        self.assertGreater(column.count(tiles.GRID), h * 0.8)

    def test_tiles_differ_by_centre_and_zoom_level(self):
        base = self.gif(agent_url()).pixels
        for change in ({"cenp": "47.000100,1.000000"},   # caption only
                       {"cenp": "47.300000,1.000000"},   # graticule moves
                       {"alti": "150"}):
            with self.subTest(change=change):
                self.assertNotEqual(self.gif(agent_url(**change)).pixels, base)

    def test_refuses_malformed_requests(self):
        bad = [
            "http://%s/pub/agent.dll?Lang=EUR0809&Alti=50&Size=10,10" % support.AGENT_HOST,
            agent_url(cenp="north,east"),
            agent_url(cenp="47.0"),
            agent_url(size="0,10"),
            agent_url(size="4001,10"),
            agent_url(alti="0"),
            agent_url(alti="high"),
            agent_url() + "&Size=10,10",
        ]
        for url in bad:
            with self.subTest(url=url):
                status, kind, body = fetch(self.service, url)
                self.assertEqual(status, 400)
                self.assertEqual(body.count(b"\n"), 1, body)


class PageTest(ServiceCase):
    service_args = ("--image-host", "pics.test")

    def page(self, lat, lon, scale):
        status, kind, body = fetch(self.service, PAGE % (support.PAGE_HOST, lat, lon, scale))
        self.assertEqual(status, 200, body)
        self.assertTrue(kind.startswith("text/html"))
        return body.decode("ascii")

    def test_signature_then_an_address_with_the_size_marker(self):
        page = self.page("-33.800000", "-70.600000", "300000")
        signature = '"http://pics.test/cs/'
        self.assertEqual(page.count(signature), 1)
        start = page.index(signature) + 1
        address = page[start:page.index('"', start)]
        self.assertEqual(address, "http://pics.test/cs/lat-33.800000_lon-70.600000_s300000_W500H300.gif")

    def test_image_has_the_size_its_address_names(self):
        page = self.page("47.000000", "1.000000", "300000")
        start = page.index('"http://pics.test/cs/') + 1
        address = page[start:page.index('"', start)]
        for marker, size in (("W500H300.gif", (500, 300)), ("W900H900.gif", (900, 900))):
            with self.subTest(marker=marker):
                picture = self.gif(address.replace("W500H300.gif", marker))
                self.assertEqual((picture.width, picture.height), size)
                self.assertEqual(most_common(picture.pixels), tiles.PAGE_COLOUR)

    def test_images_differ_by_centre(self):
        one = self.gif("http://pics.test/cs/lat47.000000_lon1.000000_s300000_W900H900.gif")
        two = self.gif("http://pics.test/cs/lat47.000000_lon1.500000_s300000_W900H900.gif")
        self.assertNotEqual(one.pixels, two.pixels)

    def test_refuses_malformed_pages(self):
        for query in ("lat=47&lon=1", "lat=47&lon=1&scale=-5", "lat=x&lon=1&scale=300000",
                      "lat=47&lat=48&lon=1&scale=300000"):
            with self.subTest(query=query):
                url = "http://%s/map/browse.cgi?%s" % (support.PAGE_HOST, query)
                self.assertEqual(fetch(self.service, url)[0], 400)


class AddressTest(ServiceCase):
    def test_unknown_paths_are_not_found(self):
        for path in ("/", "/pub/agent.dl", "/pub/agent.dll/x", "/map/", "/cs/",
                     "/cs/lat47_lon1_s300000.gif", "/cs/../pub/agent.dll"):
            with self.subTest(path=path):
                self.assertEqual(fetch(self.service, "http://any.example.com" + path)[0], 404)

    def test_logs_every_request_with_its_host_and_query(self):
        first = len(self.service.requests())
        fetch(self.service, agent_url(cenp="-33.800000,-70.600000", lang="WLD0409"))
        fetch(self.service, "http://127.0.0.1:%d/nowhere?a=1" % self.service.port, proxied=False)
        fetch(self.service, "http://127.0.0.1:%d/map/browse.cgi?lat=1&lon=2&scale=3000&icon=x"
              % self.service.port, proxied=False)
        agent, nowhere, page = self.service.requests()[first:]
        self.assertEqual(agent, {
            "method": "GET", "url": agent_url(cenp="-33.800000,-70.600000", lang="WLD0409"),
            "host": support.AGENT_HOST, "path": "/pub/agent.dll",
            "query": {"qscr": "mrdt", "ID": "8KPdW.", "CenP": "-33.800000,-70.600000",
                      "Lang": "WLD0409", "Alti": "50", "Size": "1332,1332",
                      "Offs": "0.000000,0.000000"},
            "kind": "agent", "status": 200})
        # A plain request names its host in the Host header.
        self.assertEqual((nowhere["host"], nowhere["path"], nowhere["query"], nowhere["status"]),
                         ("127.0.0.1", "/nowhere", {"a": "1"}, 404))
        self.assertEqual((page["kind"], page["status"]), ("page", 200))


class LoopbackTest(unittest.TestCase):
    def test_only_loopback_clients_count(self):
        for address, allowed in [("127.0.0.1", True), ("127.3.4.5", True), ("::1", True),
                                 ("::ffff:127.0.0.1", True), ("10.0.0.1", False),
                                 ("192.168.1.20", False), ("::ffff:10.0.0.1", False),
                                 ("2001:db8::1", False), ("", False), ("localhost", False)]:
            with self.subTest(address=address):
                self.assertEqual(mapservice.is_loopback(address), allowed)

    def test_refuses_a_client_from_elsewhere(self):
        # The service listens on loopback only, so a foreign client is
        # played by handing the handler one end of a socket pair.
        directory = support.workdir(self)
        log = mapservice.RequestLog(os.path.join(directory, "log"))
        self.addCleanup(log.close)
        server = mapservice.Server(0, mapservice.routes.Options(), log)
        self.addCleanup(server.server_close)
        ours, theirs = socket.socketpair()
        with ours, theirs:
            ours.sendall(("GET %s HTTP/1.0\r\n\r\n" % agent_url()).encode())
            mapservice.Handler(theirs, ("192.0.2.7", 40000), server)
            theirs.shutdown(socket.SHUT_WR)
            answer = ours.makefile("rb").read()
        self.assertTrue(answer.startswith(b"HTTP/1.0 403 "), answer[:100])
        self.assertTrue(answer.endswith(b"\r\n\r\nonly loopback clients are served\n"), answer)
        with open(os.path.join(directory, "log")) as f:
            self.assertEqual([json.loads(line)["status"] for line in f], [403])

    def test_listens_on_loopback_only(self):
        server = mapservice.Server(0, None, mapservice.RequestLog(None))
        self.addCleanup(server.server_close)
        self.assertEqual(server.server_address[0], "127.0.0.1")


class ModeTest(unittest.TestCase):
    IMAGE = "http://%s/cs/lat47.000000_lon1.000000_s300000_W900H900.gif" % support.IMAGE_HOST
    PAGE_URL = PAGE % (support.PAGE_HOST, "47.000000", "1.000000", "300000")

    def answers(self, *args):
        directory = support.workdir(self)
        with support.MapService(directory, *args) as service:
            return [fetch(service, url) for url in (agent_url(), self.PAGE_URL, self.IMAGE)]

    def test_failing_modes(self):
        for mode in ("404", "500"):
            with self.subTest(mode=mode):
                statuses = [status for status, _, _ in self.answers("--mode", mode)]
                self.assertEqual(statuses, [int(mode)] * 3)

    def test_failing_modes_can_spare_the_pages(self):
        statuses = [status for status, _, _ in self.answers("--mode", "404", "--scope", "images")]
        self.assertEqual(statuses, [404, 200, 404])

    def test_garbage_replaces_images_only(self):
        (a_status, a_kind, a_body), page, (i_status, _, i_body) = self.answers("--mode", "garbage")
        self.assertEqual((a_status, a_kind, i_status), (200, "image/gif", 200))
        self.assertFalse(a_body.startswith(b"GIF") or i_body.startswith(b"GIF"))
        self.assertEqual(page[0], 200)
        self.assertTrue(page[2].startswith(b"<!DOC"))

    def test_redirect_elsewhere_sends_the_images_to_another_host(self):
        directory = support.workdir(self)
        with support.MapService(directory, "--image-host", support.IMAGE_HOST,
                                "--mode", "redirect-elsewhere") as service:
            # urllib follows the redirects, through the service again.
            answers = [fetch(service, url) for url in (agent_url(), self.PAGE_URL, self.IMAGE)]
            requests = service.requests()
        self.assertEqual([(s, b[:3]) for s, _, b in answers],
                         [(200, b"GIF"), (200, b"<!D"), (200, b"GIF")])
        self.assertEqual([(r["kind"], r["status"], r["host"]) for r in requests],
                         [("agent", 302, support.AGENT_HOST), ("agent", 200, routes.REDIRECT_HOST),
                          ("page", 200, support.PAGE_HOST),
                          ("image", 302, support.IMAGE_HOST), ("image", 200, routes.REDIRECT_HOST)])
        self.assertEqual(requests[1]["query"], requests[0]["query"])
        self.assertEqual(requests[4]["path"], requests[3]["path"])

    def test_slow_mode_still_answers(self):
        answers = self.answers("--mode", "slow", "--slow-seconds", "0.2", "--scope", "images")
        self.assertEqual([(s, b[:3]) for s, _, b in answers],
                         [(200, b"GIF"), (200, b"<!D"), (200, b"GIF")])


def open_answer(service, url, headers=None, timeout=30):
    """The open answer to one GET through the service as a proxy."""
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({"http": service.proxy}))
    return opener.open(urllib.request.Request(url, headers=headers or {}), timeout=timeout)


class HostileModeTest(unittest.TestCase):
    """The modes that play a hostile or broken service, each as a client
    meets it."""

    IMAGE = ModeTest.IMAGE
    PAGE_URL = ModeTest.PAGE_URL

    def service(self, *args):
        directory = support.workdir(self)
        service = support.MapService(directory, "--image-host", support.IMAGE_HOST, *args)
        service.__enter__()
        self.addCleanup(service.stop)
        return service

    def test_wrong_size_draws_two_thirds_of_each_side(self):
        service = self.service("--mode", "wrong-size")
        for url, size in ((agent_url(size="1332,1332"), (888, 888)),
                          (agent_url(size="64,17"), (42, 11)),
                          (agent_url(size="1,1"), (1, 1)),
                          (self.IMAGE, (600, 600))):
            with self.subTest(url=url):
                status, _, body = fetch(service, url)
                picture = imagecheck.read_gif(body)
                self.assertEqual((status, picture.width, picture.height), (200,) + size)
        self.assertEqual(fetch(service, self.PAGE_URL)[2], fetch(
            self.service(), self.PAGE_URL)[2], "the page is as ever")

    def test_endless_answers_go_on_past_any_bound(self):
        for mode, url, start in (("endless-page", self.PAGE_URL, b"<!DOCTYPE html>"),
                                 ("endless-image", self.IMAGE, b"GIF89a"),
                                 ("endless-image", agent_url(), b"GIF89a")):
            with self.subTest(mode=mode, url=url):
                with open_answer(self.service("--mode", mode), url) as answer:
                    self.assertIsNone(answer.headers["Content-Length"])
                    body = answer.read(3 << 20)
                self.assertEqual(len(body), 3 << 20)
                self.assertTrue(body.startswith(start), body[:40])
        # The image address is on the page's first lines, as ever.
        with open_answer(self.service("--mode", "endless-page"), self.PAGE_URL) as answer:
            self.assertIn(b'"http://%s/cs/' % support.IMAGE_HOST.encode(), answer.read(4000))

    def test_endless_modes_spare_what_they_do_not_name(self):
        status, _, body = fetch(self.service("--mode", "endless-page"), self.IMAGE)
        self.assertEqual(imagecheck.read_gif(body).width, 900)
        status, _, body = fetch(self.service("--mode", "endless-image"), self.PAGE_URL)
        self.assertTrue(body.endswith(b"</html>\n"), body[-40:])

    def test_trickle_sends_a_byte_at_a_time(self):
        service = self.service("--mode", "trickle", "--slow-seconds", "0.3")
        with open_answer(service, agent_url()) as answer:
            length = int(answer.headers["Content-Length"])
            start = time.monotonic()
            first = answer.read(4)
            seconds = time.monotonic() - start
        self.assertGreater(length, 1000)
        self.assertEqual(first, b"GIF8")
        # Three waits between four bytes.
        self.assertGreaterEqual(seconds, 0.85)

    def test_trickle_and_silent_can_spare_the_pages(self):
        for mode in ("trickle", "silent"):
            with self.subTest(mode=mode):
                service = self.service("--mode", mode, "--slow-seconds", "30", "--scope", "images")
                self.assertEqual(fetch(service, self.PAGE_URL)[0], 200)

    def test_silent_reads_the_request_and_never_answers(self):
        service = self.service("--mode", "silent")
        with socket.create_connection(("127.0.0.1", service.port), timeout=5) as sock:
            sock.sendall(("GET %s HTTP/1.0\r\n\r\n" % agent_url()).encode())
            sock.settimeout(1.5)
            with self.assertRaises(socket.timeout):
                sock.recv(1)
        self.assertEqual([r["kind"] for r in service.requests()], ["agent"])

    def test_spliced_cuts_the_first_answer_and_redraws_the_later_ones(self):
        for url in (agent_url(), self.IMAGE):
            with self.subTest(url=url):
                service = self.service("--mode", "spliced")
                with open_answer(service, url) as answer:
                    length = int(answer.headers["Content-Length"])
                    self.assertEqual(answer.headers["Accept-Ranges"], "bytes")
                    with self.assertRaises(http.client.IncompleteRead) as cut:
                        answer.read()
                first = cut.exception.partial
                self.assertEqual(len(first), length // 2 // 256 * 256)
                # Asked for the rest, the service sends the rest of another
                # picture of the same place.
                with open_answer(service, url, {"Range": "bytes=%d-" % len(first)}) as answer:
                    self.assertEqual(answer.status, 206)
                    rest = answer.read()
                    content_range = answer.headers["Content-Range"]
                status, _, whole = fetch(service, url)
                self.assertEqual(status, 200)
                self.assertEqual(content_range, "bytes %d-%d/%d" % (
                    len(first), len(whole) - 1, len(whole)))
                self.assertEqual(rest, whole[len(first):])
                self.assertNotEqual(first, whole[:len(first)])
                redrawn = imagecheck.read_gif(whole)
                unchanged = imagecheck.read_gif(fetch(self.service(), url)[2])
                self.assertEqual((redrawn.width, redrawn.height),
                                 (unchanged.width, unchanged.height))
                self.assertNotEqual(redrawn.pixels, unchanged.pixels)
                self.assertEqual([r.get("range") for r in service.requests()],
                                 [None, "bytes=%d-" % len(first), None])

    def test_junk_follows_a_whole_image(self):
        service = self.service("--mode", "junk-after-trailer")
        for url in (agent_url(), self.IMAGE):
            with self.subTest(url=url):
                status, _, body = fetch(service, url)
                clean = fetch(self.service(), url)[2]
                self.assertEqual(status, 200)
                self.assertTrue(body.startswith(clean))
                self.assertEqual(len(body) - len(clean), routes.JUNK_BYTES)
                self.assertNotIn(b"GIF8", body[len(clean):])


class LifetimeTest(unittest.TestCase):
    def start(self, *args):
        process = subprocess.Popen([sys.executable, support.MAPSERVICE, "--port", "0"] + list(args),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        line = support.read_line(process.stdout, support.START_TIMEOUT)
        self.assertRegex(line, rb"^mapservice listening on 127\.0\.0\.1:\d+$")
        return process, int(line.rsplit(b":", 1)[1])

    def assert_port_closed(self, port):
        with socket.socket() as sock:
            self.assertNotEqual(sock.connect_ex(("127.0.0.1", port)), 0)

    def test_stops_on_sigterm_and_sigint(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signum):
                process, port = self.start()
                process.send_signal(signum)
                self.assertEqual(process.wait(timeout=15), 0)
                self.assert_port_closed(port)

    def test_stops_by_itself_after_max_seconds(self):
        process, port = self.start("--max-seconds", "0.5")
        self.assertEqual(process.wait(timeout=30), 0)
        self.assertIn(b"--max-seconds reached", process.stderr.read())
        self.assert_port_closed(port)

    def test_refuses_settings_that_cannot_work(self):
        for args in (["--max-seconds", "0"], ["--port", "70000"], ["--slow-seconds", "600"],
                     ["--image-host", "a-very-long-image-host-name.example.com"],
                     ["--mode", "sleepy"]):
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, support.MAPSERVICE] + args,
                                      capture_output=True, timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(b"mapservice.py: error:", done.stderr)

    def test_a_taken_port_is_one_clear_error(self):
        with socket.socket() as sock:
            sock.bind(("127.0.0.1", 0))
            sock.listen(1)
            port = sock.getsockname()[1]
            done = subprocess.run([sys.executable, support.MAPSERVICE, "--port", str(port)],
                                  capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 1)
        self.assertRegex(done.stderr, rb"^mapservice: cannot listen on 127\.0\.0\.1:\d+: .+\n$")


if __name__ == "__main__":
    unittest.main()
