#!/usr/bin/env python3
"""Import check of the shipped executables: only libraries Windows always takes from System32."""
import struct
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "common"))
from pe_image import PeImage  # noqa: E402

# Known to the loader or bound by the manifest (ntdll.dll is mapped by the kernel before the
# loader runs); everything else is loaded at run time from System32, so a copy planted beside
# the program never runs.
ALLOWED = {"ntdll.dll", "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
           "oleaut32.dll", "shlwapi.dll", "comdlg32.dll", "msvcrt.dll", "comctl32.dll"}
API_SET_PREFIXES = ("api-ms-win-", "ext-ms-win-")

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13


class ImportedLibraries(PeImage):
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
    if not paths:
        print("no executables to check")
        return 1
    faults = 0
    for path in paths:
        with open(path, "rb") as file:
            static, delayed = ImportedLibraries(file.read()).imported_libraries()
        print(f"{path}: imports {', '.join(static)}" + (f"; delay-loads {', '.join(delayed)}" if delayed else ""))
        for name in static + delayed:
            reason = refused(name)
            if reason:
                print(f"  {name}: {reason}")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
