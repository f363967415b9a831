"""Every relative link of the documents leads somewhere inside ROOT: to a file in ROOT and, with a
#fragment, to a heading of that file (named as GitHub names a heading's anchor). The documents are
the DOCUMENTs given, or without any README.md and docs/*.md of ROOT, the source tree; the release
test gives every document an unpacked archive holds.

Usage: check_links.py ROOT [DOCUMENT...]
"""
import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchors(markdown):
    """The anchor of each heading outside code blocks: lower case, punctuation but - and _ dropped,
    spaces as -."""
    found, fenced = set(), False
    for line in markdown.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            found.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return found


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    given = [pathlib.Path(document).resolve() for document in sys.argv[2:]]
    documents = given or [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    broken, count = [], 0
    for document in documents:
        text = document.read_text(encoding="utf-8")
        for target in LINK.findall(re.sub(r"```.*?```", "", text, flags=re.S)):
            if re.match(r"[a-z]+:", target):
                continue
            count += 1
            path, _, fragment = target.partition("#")
            linked = (document.parent / path).resolve() if path else document
            where = f"{document.relative_to(source)}: {target}"
            if not linked.is_relative_to(source):
                broken.append(f"{where}: outside {source}")
            elif not linked.exists():
                broken.append(f"{where}: no such file")
            elif fragment and fragment not in anchors(linked.read_text(encoding="utf-8")):
                broken.append(f"{where}: no heading with the anchor #{fragment}")
    for line in broken:
        print(f"FAIL {line}")
    if not broken:
        print(f"{len(documents)} documents: all {count} relative links lead somewhere")
    sys.exit(1 if broken else 0)


main()
