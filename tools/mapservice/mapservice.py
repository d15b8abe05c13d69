#!/usr/bin/env python3
"""mapservice: plays tilegrab's online map service on a loopback port.

Point wget at it as an HTTP proxy (http_proxy=http://127.0.0.1:PORT) and
tilegrab, built with any host names, fetches its tiles from here: the
direct edition's image agent, and the scrape edition's map pages and
their images.  Python 3's standard library only; nothing to build.

    mapservice.py [--port N] [--image-host HOST] [--mode MODE]
                  [--scope all|images] [--slow-seconds S] [--log FILE]
                  [--max-seconds N]

The modes (routes.py says what each sends) make it misbehave for tests,
some as a hostile service would: answering late, never, a byte at a time,
without end, with the wrong image, or cut short and continued with
another image.

The first line on standard output is "mapservice listening on
127.0.0.1:PORT".  The service answers only loopback clients, stops on
SIGTERM or SIGINT, and stops by itself after --max-seconds.
"""

import argparse
import collections
import http.server
import ipaddress
import json
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import routes  # noqa: E402

DEFAULT_MAX_SECONDS = 900


def is_loopback(address):
    try:
        ip = ipaddress.ip_address(address)
    except ValueError:
        return False
    if isinstance(ip, ipaddress.IPv6Address) and ip.ipv4_mapped:
        ip = ip.ipv4_mapped
    return ip.is_loopback


class RequestLog:
    """One JSON line per request, written whole and flushed at once."""

    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()

    def write(self, record):
        if self._file is None:
            return
        line = json.dumps(record, sort_keys=False) + "\n"
        with self._lock:
            self._file.write(line)
            self._file.flush()

    def close(self):
        if self._file is not None:
            self._file.close()


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "mapservice/1"
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        self._serve(send_body=True)

    def do_HEAD(self):
        self._serve(send_body=False)

    def _serve(self, send_body):
        if not is_loopback(self.client_address[0]):
            self.server.log.write({"method": self.command, "url": self.path,
                                   "client": self.client_address[0], "status": 403})
            self._send(routes.Response(403, "text/plain", b"only loopback clients are served\n",
                                       "unknown"), send_body)
            return
        range_header = self.headers.get("Range")
        response = routes.respond(self.path, self.headers.get("Host"), self.server.options,
                                  self.server.count_request(self.path), range_header)
        # Logged before any delay, so that a test sees a slow request
        # arrive while its answer is still pending.
        record = {"method": self.command, "url": response.url,
                  "host": response.host, "path": response.path,
                  "query": response.query, "kind": response.kind,
                  "status": response.status}
        if range_header is not None:
            record["range"] = range_header
        self.server.log.write(record)
        if response.silent:
            self.server.stopping.wait()
            return
        if response.delay:
            if self.server.stopping.wait(response.delay):
                return
        self._send(response, send_body)

    def _send(self, response, send_body):
        try:
            self.send_response(response.status)
            self.send_header("Content-Type", response.content_type)
            # An endless answer has no length; a cut one states the whole.
            if response.endless is None:
                self.send_header("Content-Length", str(len(response.body)))
            if response.accept_ranges:
                self.send_header("Accept-Ranges", "bytes")
            if response.content_range:
                self.send_header("Content-Range", response.content_range)
            if response.location:
                self.send_header("Location", response.location)
            self.end_headers()
            if send_body:
                self._send_body(response)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up; nothing to tell it

    def _send_body(self, response):
        stopping = self.server.stopping
        body = response.body
        if response.cut_at is not None:
            body = body[:response.cut_at]
        if response.trickle:
            for at in range(len(body)):
                self.wfile.write(body[at:at + 1])
                self.wfile.flush()
                if stopping.wait(response.trickle):
                    return
            return
        self.wfile.write(body)
        if response.endless is not None:
            while not stopping.is_set():
                self.wfile.write(response.endless)
        # A cut answer ends here: the connection closes short of its
        # Content-Length, as a broken download does.

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        pass  # requests go to --log; the terminal stays quiet


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, options, log):
        self.options = options
        self.log = log
        self.stopping = threading.Event()
        self._requests = collections.Counter()
        self._requests_lock = threading.Lock()
        super().__init__(("127.0.0.1", port), Handler)

    def count_request(self, target):
        """How many requests for the target came before this one."""
        with self._requests_lock:
            earlier = self._requests[target]
            self._requests[target] += 1
            return earlier


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="mapservice.py",
        description="Plays tilegrab's map service on a loopback port; use it as wget's HTTP proxy.")
    parser.add_argument("--port", type=int, default=0,
                        help="port on 127.0.0.1 (0, the default: any free port)")
    parser.add_argument("--image-host", default=routes.Options.image_host,
                        help="host named in the map pages' image addresses (default %(default)s)")
    parser.add_argument("--mode", choices=routes.MODES, default="normal",
                        help="404 or 500: fail every request; garbage: answer images with "
                             "a body that is no GIF; slow: answer after --slow-seconds; "
                             "wrong-size: images of another size; endless-page, endless-image: "
                             "answers without end; trickle: one byte every --slow-seconds; "
                             "silent: never answer; spliced: each image's first answer cut "
                             "short, the later ones (Range honoured) of a redrawn image; "
                             "junk-after-trailer: 16 MiB of junk after each image; "
                             "redirect-elsewhere: images redirected to another host, "
                             "which gets them")
    parser.add_argument("--scope", choices=routes.SCOPES, default="all",
                        help="images: 404, 500, slow, trickle and silent spare the map pages")
    parser.add_argument("--slow-seconds", type=float, default=3.0,
                        help="delay of the slow mode, time between two bytes of the trickle "
                             "mode (default %(default)s, at most 60)")
    parser.add_argument("--log", help="append one JSON line per request to this file")
    parser.add_argument("--max-seconds", type=float, default=DEFAULT_MAX_SECONDS,
                        help="stop after this many seconds (default %(default)s)")
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535:
        parser.error("--port must lie between 0 and 65535")
    if not 0 <= args.slow_seconds <= 60:
        parser.error("--slow-seconds must lie between 0 and 60")
    if not 0 < args.max_seconds <= 86400:
        parser.error("--max-seconds must lie between 0 and 86400: the service never runs forever")
    if len('"http://%s/cs/' % args.image_host) > 39:
        parser.error("--image-host must be at most 27 characters, as tilegrab's image host is")
    return args


def main(argv):
    args = parse_args(argv)
    options = routes.Options(image_host=args.image_host, mode=args.mode,
                             scope=args.scope, slow_seconds=args.slow_seconds)
    try:
        log = RequestLog(args.log)
    except OSError as err:
        print("mapservice: cannot open the log %s: %s" % (args.log, err.strerror), file=sys.stderr)
        return 1
    try:
        server = Server(args.port, options, log)
    except OSError as err:
        print("mapservice: cannot listen on 127.0.0.1:%d: %s" % (args.port, err.strerror),
              file=sys.stderr)
        return 1

    stop = threading.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda *_: stop.set())
    thread = threading.Thread(target=server.serve_forever, args=(0.1,), name="serve", daemon=True)
    thread.start()
    print("mapservice listening on 127.0.0.1:%d" % server.server_address[1], flush=True)

    deadline = time.monotonic() + args.max_seconds
    while not stop.is_set():
        left = deadline - time.monotonic()
        if left <= 0:
            print("mapservice: --max-seconds reached, stopping", file=sys.stderr)
            break
        stop.wait(min(left, 1.0))
    server.stopping.set()
    server.shutdown()
    server.server_close()
    log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
