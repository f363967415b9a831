#!/usr/bin/env python3
"""Joins the sections of a linked i686 PE image that win32.ld lays out as one: rewrites IMAGE in place.

Usage: merge_sections.py IMAGE

win32.ld starts each section of the final image at a multiple of the section alignment and lays the
sections that belong to it right after it, unaligned (.bss after .data; the resources and the
relocations after the constants and the imports), so that the linker still fills the data directories
of the resources and the relocations, which it finds only in sections of those names. Here each such
run becomes one section: its members' bytes side by side at their addresses, the zeros of a trailing
uninitialised part left to the loader, its access rights (execute, read, write) those of its first
section, whatever the linker gives the others by their names. No address changes, so nothing inside
the image needs a fix-up; only the section table, the sizes of the headers, the code, the data and
the image, the file offsets and the checksum are written anew. Fewer sections need fewer headers and
less padding of each section's end to the file alignment.

Only the standard library. Exits 1 with a message when the image is not what win32.ld makes.
"""
import struct
import sys

CNT_CODE = 0x20
CNT_INITIALIZED_DATA = 0x40
CNT_UNINITIALIZED_DATA = 0x80
MEM_DISCARDABLE = 0x02000000
SECURITY_DIRECTORY, DEBUG_DIRECTORY = 4, 6  # the two that hold file offsets, not addresses


class Failure(Exception):
    pass


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def checksum(data, field):
    """The PE checksum: the file as 16-bit words, its own field taken as 0, summed with the carries
    folded back in, plus the file's length."""
    length = len(data)
    data = bytes(data[:field]) + bytes(4) + bytes(data[field + 4:]) + bytes(length % 2)
    total = 0
    for word, in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + length) & 0xFFFFFFFF


def merge(data):
    pe, = struct.unpack_from("<I", data, 0x3C)
    if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
        raise Failure("not a PE image")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    section_alignment, file_alignment = struct.unpack_from("<II", data, optional + 32)
    directory_count, = struct.unpack_from("<I", data, optional + 92)
    for index in (SECURITY_DIRECTORY, DEBUG_DIRECTORY):
        if index < directory_count and struct.unpack_from("<II", data, optional + 96 + 8 * index) != (0, 0):
            raise Failure(f"data directory {index} holds file offsets, which would move")
    table = optional + optional_size

    groups = []  # [name, address, virtual size, stored bytes, characteristics]
    for i in range(count):
        at = table + 40 * i
        name = bytes(data[at:at + 8])
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        characteristics, = struct.unpack_from("<I", data, at + 36)
        stored = bytes(data[raw_offset:raw_offset + min(raw_size, virtual_size)])
        if address % section_alignment == 0:
            groups.append([name, address, virtual_size, bytearray(stored), characteristics])
            continue
        if not groups:
            raise Failure("the first section is not aligned")
        group = groups[-1]
        if address < group[1] + group[2]:
            raise Failure(f"{name.rstrip(bytes(1)).decode()} overlaps the section before it")
        if stored:
            offset = address - group[1]
            group[3] += bytes(offset - len(group[3])) + stored
        group[2] = address + virtual_size - group[1]
        group[4] |= characteristics & (CNT_CODE | CNT_INITIALIZED_DATA | CNT_UNINITIALIZED_DATA)
        group[4] &= ~MEM_DISCARDABLE | characteristics
    for group in groups:
        if group[3]:
            group[4] &= ~CNT_UNINITIALIZED_DATA

    headers_size = align(table + 40 * len(groups), file_alignment)
    if headers_size > groups[0][1]:
        raise Failure("the headers overlap the first section")
    out = bytearray(data[:table]) + bytes(headers_size - table)
    struct.pack_into("<H", out, pe + 6, len(groups))
    sizes = {"code": 0, "data": 0, "bss": 0}
    bases = {}
    for i, (name, address, virtual_size, stored, characteristics) in enumerate(groups):
        raw_size = align(len(stored), file_alignment)
        raw_offset = len(out) if stored else 0
        out += stored + bytes(raw_size - len(stored))
        struct.pack_into("<8sIIIIIIHHI", out, table + 40 * i, name, virtual_size, address, raw_size,
                         raw_offset, 0, 0, 0, 0, characteristics)
        kind = "code" if characteristics & CNT_CODE else "data" if stored else "bss"
        sizes[kind] += raw_size if stored else align(virtual_size, file_alignment)
        bases.setdefault("code" if kind == "code" else "data", address)
    last = groups[-1]
    struct.pack_into("<III", out, optional + 4, sizes["code"], sizes["data"], sizes["bss"])
    struct.pack_into("<II", out, optional + 20, bases.get("code", 0), bases.get("data", 0))
    struct.pack_into("<II", out, optional + 56, align(last[1] + last[2], section_alignment), headers_size)
    struct.pack_into("<I", out, optional + 64, checksum(out, optional + 64))
    return out


def main(arguments):
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    path = arguments[0]
    with open(path, "rb") as file:
        data = file.read()
    out = merge(bytearray(data))
    with open(path, "wb") as file:
        file.write(out)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as failure:
        print(f"merge_sections.py {' '.join(sys.argv[1:])}: {failure}", file=sys.stderr)
        sys.exit(1)
