#!/usr/bin/env python3
"""Writes the HTML standard's named character references as a C++ table,
from Python's copy of that table (html.entities.html5): each name without its
"&", with its ";" where the standard writes one (the legacy names come both
with and without), and the one or two characters it stands for. Sorted by name
so that the program can search it. Run by the build:
    make_html_entities.py OUTPUT"""
import html.entities
import pathlib
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_html_entities.py OUTPUT")
    names = sorted(html.entities.html5)
    rows = []
    for name in names:
        value = html.entities.html5[name]
        points = [ord(c) for c in value] + [0]
        rows.append(f'    {{u"{name}", 0x{points[0]:X}, 0x{points[1]:X}}},')
    text = "\n".join([
        "// Made by tools/make_html_entities.py from Python's html.entities.html5.",
        f"// {len(names)} names.",
        f"constexpr qsizetype kLongestReferenceName = {max(len(n) for n in names)};",
        "constexpr NamedReference kNamedReferences[] = {",
        *rows,
        "};",
        "",
    ])
    out = pathlib.Path(sys.argv[1])
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")


main()
