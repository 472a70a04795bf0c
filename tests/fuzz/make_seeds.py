#!/usr/bin/env python3
"""Writes the fuzzers' starting corpus: small well-formed archives and uninstall logs."""
import os
import struct
import sys
import zlib


def text(value):
    data = value.encode("utf-16-le")
    return struct.pack("<I", len(data) // 2) + data


def archive(entries):
    records = b"".join(text(source) + text(destination) + struct.pack("<IQI", kind, len(body), zlib.crc32(body))
                       for source, destination, kind, body in entries)
    return struct.pack("<QI", 12 + len(records), len(entries)) + records + b"".join(e[3] for e in entries)


ARCHIVES = {
    "empty": [],
    "one_program": [("D:\\Build\\Release\\Veltrano.exe", "<InstallPath>", 1, b"MZ program")],
    "every_kind": [
        ("D:\\Build\\Lang\\Veltrano.en.dll", "<InstallPath>\\Lang", 0, b"lang"),
        ("Veltrano.exe", "<InstallPath>", 1, b"program"),
        ("Uninstall.exe", "<InstallPath>", 2, b"uninstaller"),
        ("files/Objects.vlb", "<CommonData>\\Corvenna\\Veltrano 7", 3, b"data"),
        ("Samples\\Demo.vpj", "<SamplePath>", 4, b""),
        ("DSetup.dll", "<Temporary>", 5, b"dsetup"),
    ],
    "parent_folders": [("a.txt", "<InstallPath>\\Lang\\..\\..\\Windows", 1, b"x")],
}

HEADER = [
    "// Uninstall Log File v1",
    "// ############ WARNING: Do not delete or modify this file. ############",
    "// Install Veltrano 7.04d -- Update (Veltrano 7.04c)",
    "// Install Path : C:\\Program Files\\Corvenna\\Veltrano 7",
    "// Shortcut Path : C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvenna\\Veltrano 7",
    "// " + "-" * 40,
]
ENTRIES = [
    "0000:00ff:1 -- C:\\Program Files\\Corvenna",
    "0001:0101:1 -- C:\\Program Files\\Corvenna\\Veltrano 7\\Veltrano.exe",
    "0002:0303:0 -- C:\\ProgramData\\Corvenna\\Objects.vlb",
    "0003:02ff:1 -- C:\\Users\\Public\\Desktop\\Veltrano 7.lnk",
    "0004:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrano 7",
    "0005:06ff:1 -- HKEY_CLASSES_ROOT\\...",
    "0006:07ff:1 -- Mise à jour de DirectX...",
]
LOGS = {
    "utf16_log": b"\xff\xfe" + "".join(line + "\r\n" for line in HEADER + ENTRIES).encode("utf-16-le"),
    "ansi_log": "".join(line + "\r\n" for line in HEADER + ENTRIES).encode("cp1252"),
    "header_only": b"\xff\xfe" + "".join(line + "\r\n" for line in HEADER).encode("utf-16-le"),
}


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


def main(output):
    write(os.path.join(output, "archive_table"), {name: archive(e) for name, e in ARCHIVES.items()})
    write(os.path.join(output, "log_reader"), LOGS)


if __name__ == "__main__":
    main(sys.argv[1])
