#!/usr/bin/env python3
"""Writes a small set of a maker's files and the manifest that names them, as a release engineer
would hand them to the build: sources relative to the manifest, the product program given by
path, the uninstaller as <Uninstaller>.

  make_makers_files.py <folder> <product program>
"""

import os
import sys

FILES = {
    # name: (destination, kind, bytes)
    "Lang/Veltrano.xx.dll": ("<InstallPath>\\Lang", "language_library", b"MZ a language library"),
    "Data/Materials.vlb": ("<CommonData>\\Corvenna\\Materials", "user_data", bytes(range(256)) * 64),
    "Data/Settings.ini": ("<UserData>\\Corvenna\\Veltrano 7", "user_data", b"[General]\r\nUnits=mm\r\n"),
    "Samples/First steps.vpj": ("<SamplePath>\\Tutorial", "sample", b"a sample project\r\n"),
    "Setup/Redist.dll": ("<Temporary>", "temporary", b"MZ a temporary library"),
}


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    folder, program = sys.argv[1:]
    lines = [f"{os.path.abspath(program)}\t<InstallPath>\tprogram", "<Uninstaller>\t<InstallPath>\tuninstaller"]
    for name, (destination, kind, data) in FILES.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        lines.append(f"{name}\t{destination}\t{kind}")
    with open(os.path.join(folder, "makers.manifest"), "w", encoding="utf-8") as manifest:
        manifest.write("# The maker's files of the release test.\n" + "".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
