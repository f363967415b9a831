"""The entries of a release archive, a .zip or a .tar.gz, as a reproducible archive has them: every
time EPOCH; owner and group 0 without names (tar); modes 0755 for folders and programs, 0644 for the
rest; no extra fields (zip); a gzip header without file name or time (tar.gz); one top folder, each
folder before what it holds and the names of a folder in byte order. Prints one line per fault.

Usage: check_archive.py ARCHIVE EPOCH
"""
import sys
import tarfile
import time
import zipfile


def zip_entries(path, epoch):
    """Yields (name, is a folder, mode) of each entry and a fault for each attribute out of place."""
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.date_time != time.gmtime(epoch)[:6]:
                yield f"{info.filename}: time {info.date_time}, not {time.gmtime(epoch)[:6]}"
            if info.extra:
                yield f"{info.filename}: extra fields {info.extra.hex()}"
            if info.create_system != 3:
                yield f"{info.filename}: made by system {info.create_system}, not Unix (3): its mode means nothing"
            yield info.filename.rstrip("/"), info.is_dir(), info.external_attr >> 16 & 0o7777


def tar_entries(path, epoch):
    with open(path, "rb") as raw:
        header = raw.read(10)
    if header[:2] != b"\x1f\x8b" or header[3] & 0x08 or header[4:8] != b"\0\0\0\0":
        yield f"gzip header {header.hex()}: with a file name or a time"
    with tarfile.open(path, "r:gz") as archive:
        for info in archive.getmembers():
            if info.mtime != epoch:
                yield f"{info.name}: time {info.mtime}, not {epoch}"
            if (info.uid, info.gid, info.uname, info.gname) != (0, 0, "", ""):
                yield f"{info.name}: owner {info.uid} {info.uname!r}, group {info.gid} {info.gname!r}"
            if not (info.isdir() or info.isfile()):
                yield f"{info.name}: neither a folder nor a file"
            yield info.name, info.isdir(), info.mode


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    faults, names, folders = [], [], set()
    for item in (zip_entries if path.endswith(".zip") else tar_entries)(path, epoch):
        if isinstance(item, str):
            faults.append(item)
            continue
        name, is_folder, mode = item
        names.append(name)
        if is_folder:
            folders.add(name)
        executable = name.endswith(".exe") or "/bin/" in name
        wanted = 0o755 if is_folder or executable else 0o644
        if mode != wanted:
            faults.append(f"{name}: mode {mode:o}, not {wanted:o}")
    # Each folder before what it holds: the order of the names cut at each /.
    if names != sorted(names, key=lambda name: [part.encode() for part in name.split("/")]):
        faults.append("the entries are not in order: " + ", ".join(names))
    for name in names:
        parent = name.rpartition("/")[0]
        if parent and parent not in folders:
            faults.append(f"{name}: no entry for its folder {parent}")
    if len({name.split("/")[0] for name in names}) != 1:
        faults.append("more than one top folder")
    for fault in faults:
        print(f"FAIL {path}: {fault}")
    if not faults:
        print(f"{path}: {len(names)} entries, each at {epoch}, owned by 0, in order")
    sys.exit(1 if faults else 0)


main()
