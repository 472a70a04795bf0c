#!/usr/bin/env python3
"""Packs the files that manifests name into the installer's payload: a bzip2 stream of the archive.

Beside the payload (payload.bin) it writes the index of the stream's blocks (payload.blocks), with
which the installer decompresses the blocks on several threads.

Manifest: one entry a line, three fields separated by tabs: source file, destination folder
(beginning with a placeholder such as <InstallPath>), kind (language_library, program,
uninstaller, user_data, sample, temporary). Blank lines and lines starting with '#' are skipped.
Relative sources are taken from the manifest's folder; the source <Uninstaller> names the
uninstaller that --uninstaller gives (the build's own, signed). The archive records each source
relative to --root when it lies below it, else relative to its manifest's folder, so the payload
does not depend on where it was built.

Before anything is written, every line is checked, and the first refusal names its line: a
source that is missing or cannot be read, an unknown kind or placeholder, a second program or
uninstaller (or none in all the manifests), two entries for one target file, a target that
would not fit MAX_PATH under the default folders, a '..' that leaves its placeholder's folder,
and a file or a table larger than the reader takes.
"""

import argparse
import bz2
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
import bzip2_blocks  # noqa: E402

KINDS = {
    "language_library": 0,
    "program": 1,
    "uninstaller": 2,
    "user_data": 3,
    "sample": 4,
    "temporary": 5,
}

# The longest folder each placeholder stands for on a default Windows: a 64-bit system, the
# 32-bit program folders, a user name of the 20 characters Windows allows, the longest
# translation of the samples folder, the run's "corvenna_{uuid}" temporary folder.
USER = "C:\\Users\\" + "u" * 20
DEFAULT_FOLDERS = {
    "<InstallPath>": "C:\\Program Files (x86)\\Corvenna\\Veltrano 7",
    "<SamplePath>": "C:\\Users\\Public\\Desktop\\Exemples Veltrano",
    "<ProgramFiles>": "C:\\Program Files (x86)",
    "<ProgramCommon>": "C:\\Program Files (x86)\\Common Files",
    "<CommonData>": "C:\\ProgramData",
    "<UserData>": USER + "\\AppData\\Roaming",
    "<CommonDocuments>": "C:\\Users\\Public\\Documents",
    "<Documents>": USER + "\\Documents",
    "<CommonDesktop>": "C:\\Users\\Public\\Desktop",
    "<Desktop>": USER + "\\Desktop",
    "<WinDir>": "C:\\Windows",
    "<System>": "C:\\Windows\\SysWOW64",
    "<Temporary>": USER + "\\AppData\\Local\\Temp\\corvenna_{00000000-0000-0000-0000-000000000000}",
}
TOKENS = tuple(DEFAULT_FOLDERS)

# A path buffer holds MAX_PATH characters with its terminator.
MAX_PATH = 260

# The payload is a resource of a 32-bit image, mapped below 2 GB with everything else; the
# reader refuses a table of contents above 16 MiB.
FILE_LIMIT = (1 << 31) - 1
TABLE_LIMIT = 1 << 24

UNINSTALLER_SOURCE = "<Uninstaller>"

BLOCK = 1 << 20

# bzip2's 100k blocks: the decompressor needs 0.4 MB instead of the 3.6 MB of 900k blocks, and
# runs about a third faster, with its table in the cache. The payload grows by about 2.5 %.
BLOCK_SIZE_100K = 1


class ManifestError(Exception):
    pass


class Entry:
    def __init__(self, source, recorded, destination, kind, where):
        self.source, self.recorded, self.destination, self.kind, self.where = \
            source, recorded, destination, kind, where


def read_manifests(paths, root=None, uninstaller=None):
    entries = []
    targets, roles = {}, {}
    for path in paths:
        entries += read_manifest(path, targets, roles, root, uninstaller)
    for kind in ("program", "uninstaller"):
        if kind not in roles:
            raise ManifestError(f"{', '.join(paths)}: no '{kind}' entry; the payload needs exactly one")
    table = 12 + sum(22 + len((entry.recorded + entry.destination).encode("utf-16-le")) for entry in entries)
    if table > TABLE_LIMIT:
        raise ManifestError(f"{entries[-1].where}: the table of contents takes {table} bytes, "
                            f"over the reader's limit of {TABLE_LIMIT}")
    return entries


def normal_destination(destination, where):
    """The destination with '.' and '..' resolved; refused when '..' climbs above the placeholder."""
    elements = [element for element in destination.replace("/", "\\").split("\\") if element not in ("", ".")]
    if not elements or elements[0] not in TOKENS:
        raise ManifestError(f"{where}: destination '{destination}' does not begin with a known placeholder "
                            f"({', '.join(TOKENS)})")
    folders = []
    for element in elements[1:]:
        if element == "..":
            if not folders:
                raise ManifestError(f"{where}: destination '{destination}' leaves its placeholder's folder")
            folders.pop()
        else:
            folders.append(element)
    return "\\".join(elements[:1] + folders)


def check_source(source, where):
    """Refuses a source that the packer cannot read or that the reader cannot take."""
    if not os.path.lexists(source):
        raise ManifestError(f"{where}: missing file '{source}'")
    try:
        with open(source, "rb") as body:
            body.read(1)
    except OSError as error:
        raise ManifestError(f"{where}: cannot read '{source}': {error.strerror}") from None
    size = os.path.getsize(source)
    if size > FILE_LIMIT:
        raise ManifestError(f"{where}: '{source}' has {size} bytes, over the reader's limit of {FILE_LIMIT}")


def read_manifest(path, targets, roles, root, uninstaller):
    """The entries of one manifest; targets and roles collect, across manifests, the line that
    wrote each target file and the program and uninstaller lines."""
    base = os.path.dirname(os.path.abspath(path))
    entries = []
    with open(path, encoding="utf-8") as manifest:
        for number, line in enumerate(manifest, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = f"{path}:{number}"
            fields = line.split("\t")
            if len(fields) != 3:
                raise ManifestError(f"{where}: expected source, destination and kind separated by tabs")
            source, destination, kind = (field.strip() for field in fields)
            if kind not in KINDS:
                raise ManifestError(f"{where}: unknown kind '{kind}' (one of {', '.join(KINDS)})")
            destination = normal_destination(destination, where)
            if source == UNINSTALLER_SOURCE:
                if not uninstaller:
                    raise ManifestError(f"{where}: {UNINSTALLER_SOURCE} needs --uninstaller")
                source = uninstaller
            source = os.path.abspath(os.path.join(base, source))
            check_source(source, where)
            name = os.path.basename(source)
            target = destination + "\\" + name
            expanded = DEFAULT_FOLDERS[destination.split("\\", 1)[0]] + target[target.index(">") + 1:]
            if len(expanded) >= MAX_PATH:
                raise ManifestError(f"{where}: target '{expanded}' has {len(expanded)} characters under the "
                                    f"default folders, over MAX_PATH ({MAX_PATH - 1} and the terminator)")
            if target.lower() in targets:
                raise ManifestError(f"{where}: '{target}' is already written by {targets[target.lower()]}")
            targets[target.lower()] = where
            if kind in ("program", "uninstaller"):
                if kind in roles:
                    raise ManifestError(f"{where}: a second '{kind}' entry; the first is {roles[kind]}")
                roles[kind] = where
            entries.append(Entry(source, recorded_source(source, root, base), destination, KINDS[kind], where))
    return entries


def utf16(text):
    data = text.encode("utf-16-le")
    return struct.pack("<I", len(data) // 2) + data


def file_crc(path):
    crc = 0
    with open(path, "rb") as body:
        while chunk := body.read(BLOCK):
            crc = zlib.crc32(chunk, crc)
    return crc


def recorded_source(path, root, base):
    below_root = root and os.path.commonpath([os.path.abspath(root), path]) == os.path.abspath(root)
    return os.path.relpath(path, root if below_root else base).replace("/", "\\")


def archive_chunks(entries):
    """The archive's bytes in pieces: the header and table of contents, then every body."""
    records = []
    for entry in entries:
        records.append(utf16(entry.recorded) + utf16(entry.destination)
                       + struct.pack("<IQI", entry.kind, os.path.getsize(entry.source), file_crc(entry.source)))
    toc_end = 12 + sum(len(record) for record in records)
    yield struct.pack("<QI", toc_end, len(records)) + b"".join(records)
    for entry in entries:
        with open(entry.source, "rb") as body:
            while chunk := body.read(BLOCK):
                yield chunk


def pack(entries, output, index):
    """Writes the payload and, beside it, the index of its blocks, checked against the archive."""
    compressor = bz2.BZ2Compressor(BLOCK_SIZE_100K)
    length = 0
    toc_end = None
    with open(output + ".tmp", "wb") as out:
        for chunk in archive_chunks(entries):
            toc_end = toc_end or len(chunk)
            length += len(chunk)
            out.write(compressor.compress(chunk))
        out.write(compressor.flush())
    with open(output + ".tmp", "rb") as packed:
        data = packed.read()
    offsets = bzip2_blocks.block_offsets(data)
    bzip2_blocks.check_offsets(data, offsets, archive_chunks(entries))
    with open(index + ".tmp", "wb") as out:
        out.write(bzip2_blocks.index_bytes(offsets))
    os.replace(output + ".tmp", output)
    os.replace(index + ".tmp", index)
    return toc_end, length, len(offsets) - 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="the payload file that the resource script embeds")
    parser.add_argument("manifests", nargs="+", help="manifests, packed one after the other")
    parser.add_argument("--root", help="folder that recorded source paths below it are relative to")
    parser.add_argument("--uninstaller", help=f"the file that the source {UNINSTALLER_SOURCE} names")
    args = parser.parse_args()
    try:
        entries = read_manifests(args.manifests, args.root, args.uninstaller)
    except (ManifestError, OSError, UnicodeDecodeError) as error:
        print(f"pack_payload: {error}", file=sys.stderr)
        return 1
    index = os.path.splitext(args.output)[0] + ".blocks"
    try:
        toc_end, length, blocks = pack(entries, args.output, index)
    except ValueError as error:
        print(f"pack_payload: the payload's blocks cannot be indexed: {error}", file=sys.stderr)
        return 1
    print(f"pack_payload: {len(entries)} entries, table {toc_end} bytes, archive {length} bytes, "
          f"payload {os.path.getsize(args.output)} bytes in {blocks} blocks")
    return 0


if __name__ == "__main__":
    sys.exit(main())
