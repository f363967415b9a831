#!/usr/bin/env python3
"""cmake/merge_sections.py on altered copies of a built program (whose sections are already joined):
an image with nothing to join comes out byte for byte the same, a section laid out right after
another joins it, and an image that joining would corrupt is refused with its reason, unchanged.

Usage: merge_sections_test.py SOURCE_DIR WORK_DIR EXE...
Skipped (77) when an EXE is missing: the win32 tree was not built, its setup test says why.
"""
import os
import struct
import subprocess
import sys


def section_table(data):
    pe, = struct.unpack_from("<I", data, 0x3C)
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    return pe, count, pe + 24 + optional_size


def set_directory(index):
    def alter(data):
        pe, _, _ = section_table(data)
        struct.pack_into("<II", data, pe + 24 + 96 + 8 * index, 0x3000, 28)
    return alter


def set_address(section, address):
    """Moves a section's address in the header only, as a linker script that lays it out there."""
    def alter(data):
        _, _, table = section_table(data)
        struct.pack_into("<I", data, table + 40 * section + 12, address)
    return alter


def sections(data):
    """(address, virtual size, stored bytes) of each section."""
    _, count, table = section_table(data)
    found = []
    for i in range(count):
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        found.append((address, virtual_size, bytes(data[raw_offset:raw_offset + raw_size])))
    return found


def joined(before, after):
    """The last section of before, moved to 0x400 after the start of the second, is inside it there."""
    (_, _, _), (address, _, _), (moved_address, moved_size, moved_bytes) = sections(before)
    rest = sections(after)
    if len(rest) != 2:
        return False
    joined_address, joined_size, joined_bytes = rest[1]
    offset = moved_address - address
    return (joined_address == address and joined_size == offset + moved_size
            and joined_bytes[offset:offset + moved_size] == moved_bytes[:moved_size])


# name, alteration, expected message (None: merged), check of the merged image
CASES = [
    ("nothing to join", lambda data: None, None, lambda before, after: after == before),
    ("the third section right after the second joins it", set_address(2, 0x2400), None, joined),
    ("a debug directory (file offsets) is refused", set_directory(6), "data directory 6 holds file offsets", None),
    ("a security directory (file offsets) is refused", set_directory(4), "data directory 4 holds file offsets", None),
    ("an unaligned first section is refused", set_address(0, 0x1004), "the first section is not aligned", None),
    ("a section over the one before it is refused", set_address(2, 0x2010), "overlaps the section before it", None),
]


def check_image(source_dir, exe, work_dir):
    os.makedirs(work_dir, exist_ok=True)
    with open(exe, "rb") as file:
        original = file.read()
    layout = sections(original)
    if len(layout) != 3 or layout[1][0] != 0x2000 or layout[1][1] > 0x400:
        print(f"FAIL {exe} is not laid out as these cases expect: three sections, the second at 0x2000, "
              "under 1 KiB")
        return 1
    failed = 0
    for number, (name, alter, message, check) in enumerate(CASES):
        data = bytearray(original)
        alter(data)
        path = os.path.join(work_dir, f"case-{number}.exe")
        with open(path, "wb") as file:
            file.write(data)
        run = subprocess.run([sys.executable, os.path.join(source_dir, "cmake", "merge_sections.py"), path],
                             capture_output=True, text=True)
        with open(path, "rb") as file:
            after = file.read()
        if message is None:
            good = run.returncode == 0 and check(bytes(data), after)
        else:
            good = run.returncode == 1 and message in run.stderr and after == bytes(data)
        print(f"{'ok' if good else 'FAIL'} {os.path.basename(exe)}: {name}"
              + ("" if good else f": status {run.returncode}, {run.stderr.strip()}"))
        failed |= not good
    return failed


def main(arguments):
    if len(arguments) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, work_dir, images = arguments[0], arguments[1], arguments[2:]
    missing = [exe for exe in images if not os.path.exists(exe)]
    if missing:
        print(f"SKIPPED: {missing[0]} is missing: the win32 tree is not built (see the test win32_tree)")
        return 77
    failed = 0
    for exe in images:
        failed |= check_image(source_dir, exe, os.path.join(work_dir, os.path.basename(exe)))
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
