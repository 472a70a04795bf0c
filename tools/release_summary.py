#!/usr/bin/env python3
"""Prints what a release holds: versions, size, payload entries, signer and checksum.

  release_summary.py <installer> <payload.bin> [<authority.pem>]
"""

import bz2
import hashlib
import os
import re
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
here = Path(__file__).resolve().parent
sys.path[:0] = [str(here / "packer"), str(here.parent / "tests" / "shipped"), str(here.parent / "tests" / "common")]
from check_installer import RT_VERSION, PortableExecutable, version_block  # noqa: E402
from payload_archive import read_table  # noqa: E402


def main():
    installer, payload = sys.argv[1:3]
    with open(installer, "rb") as program:
        data = program.read()
    image = PortableExecutable(data)
    block = next(found for kind, name, _, found in image.resources() if kind == RT_VERSION and name == 1)
    _, versions, strings = version_block(block)
    values = next(iter(strings.values()))
    with open(payload, "rb") as packed:
        archive = bz2.BZ2Decompressor().decompress(packed.read(), 1 << 24)
    _, _, records = read_table(archive)
    command = ["osslsigncode", "verify", "-in", installer] + (["-CAfile", sys.argv[3]] if len(sys.argv) > 3 else [])
    verified = subprocess.run(command, capture_output=True, text=True).stdout
    signer = re.search(r"Signer #0:\s*Subject: (.*)", verified)
    print(f"release: {values.get('FileDescription')}, installer {values.get('ProductVersion')} "
          f"({'.'.join(map(str, versions['file']))})")
    print(f"release: {os.path.basename(installer)}, {len(data)} bytes ({len(data) / 1e6:.1f} MB), "
          f"{len(records)} payload entries")
    print(f"release: signed by {signer.group(1) if signer else 'nobody'}")
    print(f"release: SHA-256 {hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    sys.exit(main())
