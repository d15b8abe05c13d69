"""Headless Chromium for the map page's tests: Debian's chromium and
chromedriver, started fresh with an empty profile and nothing that talks
to the network by itself, with its console and its network events kept.

A missing browser is an error, not a reason to skip: `make test` installs
it (chromium, chromium-driver, python3-selenium)."""

import json
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

WIDTH, HEIGHT = 1200, 900
PAGE_TIMEOUT = 30


def find(program, package):
    path = shutil.which(program)
    if not path:
        raise RuntimeError("%s is not on PATH: the map page's tests need Debian's %s "
                           "(make test installs it)" % (program, package))
    return path


class Browser:
    """One browser for a test class; `open` loads a page and waits until
    it has drawn its map."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="tilegrab-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find("chromium", "chromium")
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-default-apps", "--disable-extensions",
                     "--user-data-dir=" + self.profile,
                     "--window-size=%d,%d" % (WIDTH, HEIGHT)):
            options.add_argument(flag)
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to start as root; users are not.
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        service = Service(executable_path=find("chromedriver", "chromium-driver"))
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception:
            shutil.rmtree(self.profile, True)
            raise
        self.driver.set_page_load_timeout(PAGE_TIMEOUT)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, True)

    def open(self, path):
        """Loads the page at `path` and waits for its map and its images;
        returns the console messages and the URLs asked for meanwhile."""
        self.logs()  # what earlier pages left
        self.driver.get("file://" + os.path.abspath(path))
        WebDriverWait(self.driver, PAGE_TIMEOUT).until(
            lambda d: d.execute_script("return !!window.tilegrabPage"))
        self.wait_for_images()
        return self.logs()

    def wait_for_images(self):
        WebDriverWait(self.driver, PAGE_TIMEOUT).until(lambda d: d.execute_script(
            "return tilegrabPage.placed().every(function (p) { return p.loaded; })"))

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def logs(self):
        """(console entries, requested URLs) since the last call."""
        console = self.driver.get_log("browser")
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return console, urls
