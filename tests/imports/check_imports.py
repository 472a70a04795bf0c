#!/usr/bin/env python3
"""Import check of the shipped executables: only libraries Windows always takes from System32."""
import struct
import sys

# Known to the loader or bound by the manifest; everything else is loaded at run time from
# System32, so a copy planted beside the program never runs.
ALLOWED = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
           "oleaut32.dll", "shlwapi.dll", "comdlg32.dll", "msvcrt.dll", "comctl32.dll"}
API_SET_PREFIXES = ("api-ms-win-", "ext-ms-win-")

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        count, = struct.unpack_from("<I", data, directories - 4)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def names(self, directory, record_size, name_field):
        if directory >= len(self.directories) or self.directories[directory][0] == 0:
            return []
        found = []
        at = self.offset(self.directories[directory][0])
        while any(self.data[at:at + record_size]):
            found.append(self.text(struct.unpack_from("<I", self.data, at + name_field)[0]))
            at += record_size
        return found

    def imported_libraries(self):
        return (self.names(IMPORT_DIRECTORY, 20, 12), self.names(DELAY_IMPORT_DIRECTORY, 32, 4))


def refused(name):
    lower = name.lower()
    if lower.startswith(API_SET_PREFIXES):
        return "an API set (Windows 8 and later only)"
    if lower not in ALLOWED:
        return "not always taken from System32"
    return None


def main(paths):
    faults = 0
    for path in paths:
        with open(path, "rb") as file:
            static, delayed = PeImage(file.read()).imported_libraries()
        print(f"{path}: imports {', '.join(static)}" + (f"; delay-loads {', '.join(delayed)}" if delayed else ""))
        for name in static + delayed:
            reason = refused(name)
            if reason:
                print(f"  {name}: {reason}")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
