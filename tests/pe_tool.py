#!/usr/bin/env python3
"""Reads and rebases the i686 PE images argcon.exe and argbox.exe, for their tests.

  pe_tool.py resources EXE PROGRAM VERSION
      checks the version resource (fixed versions, every string) and the application manifest
  pe_tool.py relocations EXE
      checks that every relocation entry fixes up an address inside the image
  pe_tool.py sections EXE
      checks the layout (alignments, order, sizes, checksum), that no section is both writable and
      executable and that the imports, resources and relocations lie in read-only data (r--), then
      prints each section's name and access, one a line (its sizes on standard error)
  pe_tool.py rebase EXE OUT NEW_BASE
      writes a copy of EXE moved to the image base NEW_BASE: every relocation entry applied with the
      difference, and the new base in the header, as a rebasing tool does

Only the standard library. Exits 1 with a message on the first check that fails.
"""
import collections
import struct
import sys
import xml.etree.ElementTree as ElementTree

IMPORT_DIRECTORY = 1
IMPORT_ADDRESS_TABLE = 12
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_READ = 0x40000000
SCN_MEM_WRITE = 0x80000000
RT_VERSION = 16
RT_MANIFEST = 24
RESOURCE_DIRECTORY = 2
RELOCATION_DIRECTORY = 5
IMAGE_REL_BASED_ABSOLUTE = 0  # padding at the end of a block
IMAGE_REL_BASED_HIGHLOW = 3

# The supportedOS identifiers of Windows 7, 8, 8.1, and 10 and 11 (one identifier for both).
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


# size: what the section covers in memory (at least its stored bytes).
Section = collections.namedtuple("Section", "name address size raw_size raw_offset virtual_size characteristics")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Image:
    """The headers of a PE32 file and the mapping of its addresses to file offsets."""

    def __init__(self, data):
        self.data = bytearray(data)
        check(self.data[:2] == b"MZ", "no MZ header")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        check(self.data[pe:pe + 4] == b"PE\0\0", "no PE signature")
        machine, section_count = struct.unpack_from("<HH", self.data, pe + 4)
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        check(machine == 0x14C, f"machine {machine:#x}, not i386")
        self.optional = pe + 24
        check(struct.unpack_from("<H", self.data, self.optional)[0] == 0x10B, "not PE32")
        self.image_base, = struct.unpack_from("<I", self.data, self.optional + 28)
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", self.data, self.optional + 32)
        self.image_size, self.headers_size = struct.unpack_from("<II", self.data, self.optional + 56)
        self.checksum_at = self.optional + 64
        directory_count, = struct.unpack_from("<I", self.data, self.optional + 92)
        self.directories = [struct.unpack_from("<II", self.data, self.optional + 96 + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        for i in range(section_count):
            at = self.optional + optional_size + 40 * i
            name = bytes(self.data[at:at + 8]).rstrip(b"\0").decode()
            virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", self.data, at + 8)
            characteristics, = struct.unpack_from("<I", self.data, at + 36)
            self.sections.append(Section(name, address, max(virtual_size, raw_size), raw_size, raw_offset,
                                         virtual_size, characteristics))
        self.table_end = self.optional + optional_size + 40 * section_count

    def offset(self, rva, length=1):
        """The file offset of the length bytes at rva, which must all be stored in the file."""
        for section in self.sections:
            if section.address <= rva and rva + length <= section.address + section.raw_size:
                return section.raw_offset + rva - section.address
        raise Failure(f"address {rva:#x} (+{length}) is not stored in any section")

    def mapped(self, rva):
        return any(section.address <= rva < section.address + section.size for section in self.sections)

    def section_of(self, rva, size):
        """The section that holds the size bytes at rva, all of them."""
        for section in self.sections:
            if section.address <= rva and rva + size <= section.address + section.size:
                return section
        raise Failure(f"{size} bytes at {rva:#x} lie in no one section")

    def directory(self, index):
        check(index < len(self.directories) and self.directories[index][0] != 0,
              f"data directory {index} is empty")
        return self.directories[index]

    def relocations(self):
        """The offsets in the file of every word that a HIGHLOW entry fixes up."""
        rva, size = self.directory(RELOCATION_DIRECTORY)
        at, end = self.offset(rva, size), self.offset(rva, size) + size
        words = []
        while at < end:
            page, block_size = struct.unpack_from("<II", self.data, at)
            check(block_size >= 8 and block_size % 2 == 0 and at + block_size <= end,
                  f"relocation block of {block_size} bytes at page {page:#x}")
            for entry, in struct.iter_unpack("<H", self.data[at + 8:at + block_size]):
                kind, place = entry >> 12, entry & 0xFFF
                check(kind in (IMAGE_REL_BASED_ABSOLUTE, IMAGE_REL_BASED_HIGHLOW),
                      f"relocation type {kind} at {page + place:#x}")
                if kind == IMAGE_REL_BASED_HIGHLOW:
                    words.append(self.offset(page + place, 4))
            at += block_size
        check(words, "the relocation directory has no entry")
        return words


def access(section):
    flags = section.characteristics
    return "".join(letter if flags & bit else "-" for letter, bit in
                   (("r", SCN_MEM_READ), ("w", SCN_MEM_WRITE), ("x", SCN_MEM_EXECUTE)))


def checksum(data, field):
    """The PE checksum: the file as 16-bit words, its own field taken as 0, summed with the carries
    folded back in, plus the file's length. Written apart from the one that the build uses, so that
    this check does not share its faults."""
    length = len(data)
    data = bytes(data[:field]) + bytes(4) + bytes(data[field + 4:]) + bytes(length % 2)
    total = 0
    for word, in struct.iter_unpack("<H", data):
        total = (total & 0xFFFF) + (total >> 16) + word
    total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) + length) & 0xFFFFFFFF


def check_sections(image):
    """The layout that Windows requires of an image mapped section by section, and the protections."""
    file_alignment, section_alignment = image.file_alignment, image.section_alignment
    check(file_alignment & (file_alignment - 1) == 0 and 512 <= file_alignment <= 65536,
          f"file alignment {file_alignment}, not a power of 2 from 512 to 64 KiB")
    check(section_alignment >= 4096 and section_alignment % file_alignment == 0,
          f"section alignment {section_alignment}, under a 4 KiB page or not a multiple of the file alignment")
    check(image.headers_size % file_alignment == 0 and image.table_end <= image.headers_size,
          f"headers of {image.headers_size} bytes")
    end, stored_end = image.headers_size, image.headers_size
    for section in image.sections:
        check(section.address % section_alignment == 0 and section.address >= end,
              f"{section.name} at {section.address:#x}, unaligned or overlapping")
        check(section.raw_size % file_alignment == 0 and section.raw_offset % file_alignment == 0,
              f"{section.name} stored unaligned in the file")
        check(section.raw_size == 0 or section.raw_offset >= stored_end,
              f"{section.name} stored over what comes before it")
        flags = section.characteristics
        check(not (flags & SCN_MEM_WRITE and flags & SCN_MEM_EXECUTE), f"{section.name} is writable and executable")
        end = section.address + (section.size + section_alignment - 1) // section_alignment * section_alignment
        stored_end = max(stored_end, section.raw_offset + section.raw_size)
    check(image.image_size == end, f"image size {image.image_size:#x}, not {end:#x}")
    check(len(image.data) == stored_end, f"{len(image.data)} bytes in the file, {stored_end} stored")
    for name, index in (("imports", IMPORT_DIRECTORY), ("import address table", IMPORT_ADDRESS_TABLE),
                        ("resources", RESOURCE_DIRECTORY), ("relocations", RELOCATION_DIRECTORY)):
        section = image.section_of(*image.directory(index))
        check(access(section) == "r--", f"the {name} lie in {section.name}, {access(section)}, not read-only data (r--)")
    stored, = struct.unpack_from("<I", image.data, image.checksum_at)
    expected = checksum(image.data, image.checksum_at)
    check(stored == expected, f"checksum {stored:#x}, not {expected:#x}")


def resources(image):
    """Every resource as {(type, name, language): bytes}; numeric identifiers only."""
    rva, size = image.directory(RESOURCE_DIRECTORY)
    base = image.offset(rva, size)
    found = {}

    def walk(directory, path):
        named, numbered = struct.unpack_from("<HH", image.data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", image.data, base + directory + 16 + 8 * i)
            check(not name & 0x80000000, f"resource {path} has a name, not a number")
            if target & 0x80000000:
                check(len(path) < 2, f"resource directory deeper than three levels at {path}")
                walk(target & 0x7FFFFFFF, path + (name,))
            else:
                check(len(path) == 2, f"resource data at level {len(path) + 1}")
                data_rva, data_size = struct.unpack_from("<II", image.data, base + target)
                at = image.offset(data_rva, data_size)
                found[path + (name,)] = bytes(image.data[at:at + data_size])

    walk(0, ())
    return found


def one_resource(found, kind, name):
    matches = [data for (t, n, _), data in found.items() if (t, n) == (kind, name)]
    check(len(matches) == 1, f"{len(matches)} resources of type {kind} number {name}, not one")
    return matches[0]


def version_node(data, at):
    """One node of a version resource: (key, value, children, offset after the node)."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    check(length >= 6 and at + length <= len(data), f"version node of {length} bytes at {at}")
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if text else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < at + length:
        node = version_node(data, child)
        children.append(node[:3])
        child = (node[3] + 3) & ~3
    return key, (value, text), children, at + length


def check_version(data, program, version):
    key, (fixed, _), children, end = version_node(data, 0)
    check(key == "VS_VERSION_INFO" and end == len(data), f"version resource root {key!r}")
    check(len(fixed) == 52, f"fixed file information of {len(fixed)} bytes")
    fields = struct.unpack("<13I", fixed)
    check(fields[0] == 0xFEEF04BD, "fixed file information without its signature")
    major, minor, patch = (int(part) for part in version.split("."))
    expected = ((major << 16) | minor, patch << 16)
    check(fields[2:4] == expected, f"file version words {fields[2]:#x} {fields[3]:#x}")
    check(fields[4:6] == expected, f"product version words {fields[4]:#x} {fields[5]:#x}")
    check(fields[8] == 0x40004 and fields[9] == 1, "not a Windows NT application")
    blocks = {name: nodes for name, _, nodes in children}
    check(set(blocks) == {"StringFileInfo", "VarFileInfo"}, f"version blocks {sorted(blocks)}")
    tables = blocks["StringFileInfo"]
    check([name for name, _, _ in tables] == ["040904B0"], "not one US English Unicode string table")
    strings = {}
    for name, (value, text), _ in tables[0][2]:
        check(text == 1 and value.endswith(b"\0\0"), f"string {name} is not NUL-terminated text")
        strings[name] = value[:-2].decode("utf-16-le")
    expected_strings = {"FileVersion": version, "ProductVersion": version, "ProductName": "Orvanel",
                        "OriginalFilename": f"{program}.exe",
                        "LegalCopyright": "Copyright (c) The Orvanel authors"}
    for name, value in expected_strings.items():
        check(strings.get(name) == value, f"{name} is {strings.get(name)!r}, not {value!r}")
    check(strings.get("FileDescription", "").strip(), "no FileDescription")
    check(set(strings) == set(expected_strings) | {"FileDescription"}, f"strings {sorted(strings)}")
    translation = {name: value for name, (value, _), _ in blocks["VarFileInfo"]}.get("Translation")
    check(translation == struct.pack("<HH", 0x409, 1200), "Translation is not US English, Unicode")
    return strings


def check_manifest(data, program):
    root = ElementTree.fromstring(data)
    check(root.tag == ASM_V1 + "assembly" and root.get("manifestVersion") == "1.0", f"root {root.tag}")
    levels = root.findall(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                          f"{ASM_V3}requestedExecutionLevel")
    check([level.get("level") for level in levels] == ["asInvoker"], "execution level is not asInvoker")
    systems = [os.get("Id") for os in root.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/"
                                                   f"{COMPATIBILITY}supportedOS")]
    check(sorted(systems) == sorted(SUPPORTED_OS), f"supportedOS {systems}")
    settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
    dependencies = root.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
    if program == "argcon":
        check(settings is None and not dependencies, "argcon declares window settings or dependencies")
        return
    check(settings is not None, "no windowsSettings")
    aware = settings.find(SETTINGS_2005 + "dpiAware")
    awareness = settings.find(SETTINGS_2016 + "dpiAwareness")
    check(aware is not None and aware.text == "true/pm", "dpiAware is not true/pm")
    check(awareness is not None and [part.strip() for part in awareness.text.split(",")]
          == ["PerMonitorV2", "PerMonitor"], "dpiAwareness is not PerMonitorV2, then PerMonitor")
    check(len(dependencies) == 1, f"{len(dependencies)} dependencies")
    expected = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}
    check(dict(dependencies[0].attrib) == expected, f"dependency {dependencies[0].attrib}")


def read_image(path):
    with open(path, "rb") as file:
        return Image(file.read())


def main(arguments):
    command = arguments[0] if arguments else ""
    if command == "resources" and len(arguments) == 4:
        _, path, program, version = arguments
        found = resources(read_image(path))
        check(len(found) == 2, f"{len(found)} resources, not a version and a manifest")
        strings = check_version(one_resource(found, RT_VERSION, 1), program, version)
        check_manifest(one_resource(found, RT_MANIFEST, 1), program)
        print(f"{path}: version {strings['FileVersion']}, \"{strings['FileDescription']}\", manifest as expected")
    elif command == "relocations" and len(arguments) == 2:
        image = read_image(arguments[1])
        words = image.relocations()
        for at in words:
            target, = struct.unpack_from("<I", image.data, at)
            check(image.mapped(target - image.image_base),
                  f"relocated word at file offset {at:#x} holds {target:#x}, outside the image")
        print(f"{arguments[1]}: {len(words)} relocations, each of an address inside the image")
    elif command == "sections" and len(arguments) == 2:
        image = read_image(arguments[1])
        check_sections(image)
        for section in image.sections:
            print(section.name, access(section))
            print(f"{arguments[1]}: {section.name} {access(section)}: {section.virtual_size} bytes in memory, "
                  f"{section.raw_size} in the file", file=sys.stderr)
    elif command == "rebase" and len(arguments) == 4:
        _, path, out, new_base = arguments
        image = read_image(path)
        delta = int(new_base, 0) - image.image_base
        for at in image.relocations():
            target, = struct.unpack_from("<I", image.data, at)
            struct.pack_into("<I", image.data, at, (target + delta) & 0xFFFFFFFF)
        struct.pack_into("<I", image.data, image.optional + 28, int(new_base, 0))
        with open(out, "wb") as file:
            file.write(image.data)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as failure:
        print(f"FAIL {' '.join(sys.argv[1:3])}: {failure}")
        sys.exit(1)
