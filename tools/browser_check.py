#!/usr/bin/env python3
"""Loads the web page of a game with hostile names in headless Chromium and
checks what the browser made of it: ten tables with their captions, header
rows and cells as the lists say, the page's policy, and no element made
from a name.

Usage: tools/browser_check.py PROGRAM
Exits 0 when the page is right, 1 when it is not, 77 when there is no
Chromium to run.
"""
import html.parser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# name (code page 437 bytes), money, pairs; every other counter is 0.
PLAYERS = [
    (b"<script>alert(1)</script>", 600, 1),
    (b"<img src=x onerror=alert(1)>", 500, 2),
    (b'Tom & "Jerry"', 400, 3),
    (b"</td></tr></table><h1>x", 300, 0),
    (b"<b>bold</b>", 200, 5),
    (b"Caf\x82 \x1b[31m", 100, 6),
]
NAMES = [
    "<script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    'Tom & "Jerry"',
    "</td></tr></table><h1>x",
    "<b>bold</b>",
    "Caf\u00e9 ?[31m",
]

OPEN = ["Record Open"]
TITLES = [
    "TOP 5 MONEY MAKERS", "TOP 5 FOR PAIRS", "TOP 5 FOR TWO PAIRS",
    "TOP 5 FOR THREE OF A KIND", "TOP 5 FOR STRAIGHTS", "TOP 5 FOR FLUSHES",
    "TOP 5 FOR FULL HOUSES", "TOP 5 FOR FOUR OF A KIND",
    "TOP 5 FOR STRAIGHT FLUSH", "TOP 5 FOR ROYAL FLUSH",
]
# Money ranks players 1 to 5 by their money; pairs then ranks 6, 5, 3, 2, 1
# (4 has none); every later list is all zeros, five "Record Open" lines.
EXPECTED_ROWS = [
    [["1", NAMES[0], "600"], ["2", NAMES[1], "500"], ["3", NAMES[2], "400"],
     ["4", NAMES[3], "300"], ["5", NAMES[4], "200"]],
    [["1", NAMES[5], "6"], ["2", NAMES[4], "5"], ["3", NAMES[2], "3"],
     ["4", NAMES[1], "2"], ["5", NAMES[0], "1"]],
] + [[OPEN] * 5] * 8

ALLOWED_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "h1",
                    "table", "caption", "thead", "tbody", "tr", "th", "td",
                    "p", "time"}
POLICY = "default-src 'none'; style-src 'unsafe-inline'"


class Page(html.parser.HTMLParser):
    """The tables of a page as text, and every element and attribute."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self.attributes = []
        self.tables = []
        self.cell = None
        self.caption = None
        self.section = None

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        self.attributes.extend((tag, name, value) for name, value in attrs)
        if tag == "table":
            self.tables.append({"caption": "", "head": [], "rows": []})
        elif tag == "caption":
            self.caption = ""
        elif tag in ("thead", "tbody"):
            self.section = tag
        elif tag == "tr" and self.section == "tbody":
            self.tables[-1]["rows"].append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "caption":
            self.tables[-1]["caption"] = self.caption
            self.caption = None
        elif tag in ("td", "th") and self.cell is not None:
            if self.section == "thead":
                self.tables[-1]["head"].append(self.cell)
            else:
                self.tables[-1]["rows"][-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.caption is not None:
            self.caption += data


def record(name, counters):
    fields = b"Q".ljust(30) + name.ljust(30) + b"0".ljust(10)
    return fields + b"".join(struct.pack("<i", value) for value in counters)


# A game whose names and counters are as wide as they come: the page must
# still fit a phone's screen.
WIDE_PLAYERS = [(b"W" * 30, 2147483647 - k, 2147483647 - k) for k in range(5)]
PHONE_WIDTH = 360
HARNESS = """<!DOCTYPE html>
<html><body style="margin:0">
<iframe id="page" src="top.html" style="width:%dpx;height:900px;border:0">
</iframe>
<pre id="out">not loaded</pre>
<script>
document.getElementById("page").onload = function () {
  var root = this.contentDocument.documentElement;
  document.getElementById("out").textContent =
      "width " + root.scrollWidth + " of " + root.clientWidth;
};
</script>
</body></html>
""" % PHONE_WIDTH


def chromium(browser, profile, url, *flags):
    """The DOM that headless Chromium made of the page at `url`."""
    return subprocess.run(
        [browser, "--headless", "--no-sandbox", "--disable-gpu",
         "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--user-data-dir=" + profile] + list(flags) +
        ["--dump-dom", url],
        check=True, capture_output=True, timeout=120).stdout.decode()


def make_game(folder, players):
    with open(os.path.join(folder, "player.dat"), "wb") as out:
        for name, money, pairs in players:
            out.write(record(name, [money, pairs] + [0] * 8))
    settings = ["x"] * 12 + ["top.txt", "top.ans"]
    with open(os.path.join(folder, "quorl.cnf"), "w") as out:
        out.write("".join(s + "\r\n" for s in settings))


def phone_width(program, browser, folder):
    """How wide the page of the widest game is in a phone's screen, and the
    screen's width, as the browser lays it out."""
    make_game(folder, WIDE_PLAYERS)
    subprocess.run([program, "--html", "top.html"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "phone.html"), "w") as out:
        out.write(HARNESS)
    dom = chromium(browser, os.path.join(folder, "profile"),
                   "file://" + os.path.join(folder, "phone.html"),
                   "--allow-file-access-from-files",
                   "--virtual-time-budget=5000")
    found = re.search(r"width (\d+) of (\d+)", dom)
    if not found:
        return None
    return int(found.group(1)), int(found.group(2))


def main():
    program = os.path.abspath(sys.argv[1])
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("no chromium: skipped")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as game:
        make_game(game, PLAYERS)
        subprocess.run([program, "--html", "top.html"], cwd=game, check=True,
                       stdout=subprocess.DEVNULL)
        dom = chromium(browser, os.path.join(game, "profile"),
                       "file://" + os.path.join(game, "top.html"))
    with tempfile.TemporaryDirectory() as wide:
        width = phone_width(program, browser, wide)
    if width is None:
        failures.append("the page in a %d px frame was not measured"
                        % PHONE_WIDTH)
    elif width[0] > width[1]:
        failures.append("at %d px the page is %d px wide: it scrolls sideways"
                        % (width[1], width[0]))

    page = Page()
    page.feed(dom)
    strange = sorted(set(page.elements) - ALLOWED_ELEMENTS)
    if strange:
        failures.append("elements made from names: %s" % strange)
    for tag, name, value in page.attributes:
        if name in ("src", "href", "action") or name.startswith("on"):
            failures.append("attribute %s=%r on <%s>" % (name, value, tag))
    policies = [value for tag, name, value in page.attributes
                if tag == "meta" and name == "content" and "src" in value]
    if policies != [POLICY]:
        failures.append("policy is %r" % policies)
    if len(page.tables) != 10:
        failures.append("%d tables, not 10" % len(page.tables))
    for number, (table, title, rows) in enumerate(
            zip(page.tables, TITLES, EXPECTED_ROWS), 1):
        if table["caption"] != title:
            failures.append("table %d: caption %r" % (number, table["caption"]))
        if table["head"] != ["Player", "Score"]:
            failures.append("table %d: header %r" % (number, table["head"]))
        if table["rows"] != rows:
            failures.append("table %d: rows %r, expected %r"
                            % (number, table["rows"], rows))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the browser shows ten tables of text, as the lists say, "
              "within a %d px screen" % PHONE_WIDTH)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
