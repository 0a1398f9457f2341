#!/usr/bin/env python3
"""Prints exactly the text of the <pre> of an HTML page, as a browser reads it,
in UTF-8 to standard output: character references resolved, the one newline
right after the <pre> start tag dropped, CR LF and CR read as LF, nothing else
changed. Exit status 1 when the page has no <pre>.

  html_text.py PAGE
"""
import sys
from html.parser import HTMLParser


class PreText(HTMLParser):
    """Collects the text of the page's first <pre>, nested elements included."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth = 0         # open <pre> elements while inside the first
        self.found = False
        self.at_start = False  # nothing of the <pre> read yet
        self.parts = []

    def handle_starttag(self, tag, attrs):
        if self.depth:
            self.at_start = False  # only a newline coming first is dropped
            if tag == "pre":
                self.depth += 1
        elif tag == "pre" and not self.found:
            self.found = True
            self.at_start = True
            self.depth = 1

    def handle_endtag(self, tag):
        if self.depth:
            self.at_start = False
            if tag == "pre":
                self.depth -= 1

    def handle_data(self, data):
        if not self.depth:
            return
        if self.at_start:
            self.at_start = False
            if data.startswith("\n"):
                data = data[1:]
        self.parts.append(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: html_text.py PAGE")
    with open(sys.argv[1], "rb") as page:
        raw = page.read().decode("utf-8")
    # The input stream's newline normalisation, which html.parser leaves out.
    raw = raw.replace("\r\n", "\n").replace("\r", "\n")
    parser = PreText()
    parser.feed(raw)
    parser.close()
    if not parser.found:
        sys.exit("html_text.py: no <pre> in " + sys.argv[1])
    sys.stdout.buffer.write("".join(parser.parts).encode("utf-8"))


if __name__ == "__main__":
    main()
