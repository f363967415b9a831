"""Turns CHANGELOG.md into the Debian changelog of the native package orvanel.

Usage: changelog.py CHANGELOG.md VERSION MAINTAINER
Prints the time of VERSION's release day (00:00 UTC, seconds since 1970) on the first line, then the
changelog: every version's entry down to VERSION's, newest first, each item a "*" entry wrapped at 78
columns under its section's name, dated on the day of the version's heading. Fails when CHANGELOG.md
has no entry for VERSION.
"""
import calendar
import re
import sys
import textwrap
import time

def entries(markdown):
    """Yields (version, day, [(section, item text)]) for each '## [VERSION] - YYYY-MM-DD' heading."""
    version = day = section = None
    items = []
    for line in markdown.splitlines():
        heading = re.match(r"## \[([^\]]+)\] - (\d{4}-\d{2}-\d{2})\s*$", line)
        if heading or line.startswith("## "):
            if version:
                yield version, day, items
            version, day, section, items = (heading.group(1), heading.group(2), None, []) if heading else (None, None, None, [])
        elif version and line.startswith("### "):
            section = line[4:].strip()
        elif version and line.startswith("- "):
            items.append((section, line[2:].strip()))
        elif version and items and line.startswith("  ") and line.strip():
            items[-1] = (items[-1][0], items[-1][1] + " " + line.strip())
    if version:
        yield version, day, items


def main():
    markdown_path, wanted, maintainer = sys.argv[1:4]
    with open(markdown_path, encoding="utf-8") as markdown:
        found = list(entries(markdown.read()))
    versions = [version for version, _, _ in found]
    if wanted not in versions:
        sys.exit(f"{markdown_path} has no entry for version {wanted}")
    found = found[versions.index(wanted):]
    epoch = calendar.timegm(time.strptime(found[0][1], "%Y-%m-%d"))
    print(epoch)
    for version, day, items in found:
        print(f"orvanel ({version}) unstable; urgency=medium\n")
        section = None
        for item_section, text in items:
            if item_section != section:
                section = item_section
                print(f"  [ {section} ]")
            # Markdown's code spans as plain text.
            text = text.replace("`", "")
            print(textwrap.fill(text, width=78, initial_indent="  * ", subsequent_indent="    "))
        stamp = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(calendar.timegm(time.strptime(day, "%Y-%m-%d"))))
        print(f"\n -- {maintainer}  {stamp}\n")


main()
