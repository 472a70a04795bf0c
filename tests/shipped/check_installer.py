#!/usr/bin/env python3
"""Checks the shipped installer executable without running it, so without Wine.

  check_installer.py <InstallVeltrano7.04d.exe> <payload.bin> <release_identity.h> <manifest>...

A 32-bit Windows GUI program (PE32, i386), without debug information, whose version block, manifest, string tables and
payload resource are the ones it ships with (names and versions from the release's identity); the payload resource is the packed payload byte
for byte, with one entry for each line of the payload's manifests, and the index of its blocks is the one the packer wrote beside it. Prints one line per check;
exit code 1 when any fails.
"""

import bz2
import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "common"))
from pe_image import PeImage  # noqa: E402

RT_STRING, RT_VERSION, RT_MANIFEST, RT_PAYLOAD = 6, 16, 24, 260
PAYLOAD_NAME = 134
BLOCKS_NAME = 135  # the index of the payload's blocks, written by the packer beside the payload
# The eight languages with texts of their own: Windows language id, first message of the block.
STRING_BLOCKS = {0x040C: 1000, 0x0409: 2000, 0x0407: 3000, 0x0C0A: 4000, 0x0816: 5000, 0x0410: 6000,
                 0x041F: 9000, 0x0418: 12000}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"


class PortableExecutable(PeImage):
    """The headers and the resource tree of a PE file."""

    def __init__(self, data):
        super().__init__(data)
        self.resource_rva = self.directories[2][0]

    def _entries(self, directory):
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * index)
            yield name, target

    def resources(self):
        """(type, name, language, bytes) of every numbered resource."""
        base = self.offset(self.resource_rva)
        for kind, types in self._entries(0):
            for name, names in self._entries(types & 0x7FFFFFFF):
                for language, leaf in self._entries(names & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    yield kind, name, language, self.data[start:start + size]


def version_block(data):
    """The fixed file info's versions and the string values of a VS_VERSIONINFO block."""
    def node(at):
        length, value_length, is_text = struct.unpack_from("<HHH", data, at)
        key_end = data.index(b"\0\0", at + 6)
        while (key_end - at) % 2:
            key_end = data.index(b"\0\0", key_end + 1)
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if is_text else value_length
        children, child = [], (value_at + value_size + 3) & ~3
        while child < at + length:
            children.append(node(child))
            child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
        return key, data[value_at:value_at + value_size], children

    key, fixed, children = node(0)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    versions = {"signature": signature,
                "file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
                "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)}
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for table, _, values in tables:
                strings[table] = {name: value.decode("utf-16-le").rstrip("\0") for name, value, _ in values}
    return key, versions, strings


def string_table(name, data):
    """The messages of one RT_STRING bundle: sixteen counted UTF-16 strings."""
    messages, at = {}, 0
    for index in range(16):
        (count,) = struct.unpack_from("<H", data, at)
        if count:
            messages[(name - 1) * 16 + index] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le")
        at += 2 + 2 * count
    return messages


def read_identity(path):
    """The release identity's defines: texts without their quotes, version lists as tuples."""
    identity = {}
    with open(path, encoding="utf-8") as header:
        for name, value in re.findall(r"^#define (\w+) (.+)$", header.read(), re.MULTILINE):
            identity[name] = value[1:-1] if value.startswith('"') else value
    return identity


def manifest_entries(paths):
    count = 0
    for path in paths:
        with open(path, encoding="utf-8") as manifest:
            count += sum(1 for line in manifest if line.strip() and not line.lstrip().startswith("#"))
    return count


class ShippedInstaller(unittest.TestCase):
    installer = payload = identity = manifests = None

    @classmethod
    def setUpClass(cls):
        with open(cls.installer, "rb") as program:
            cls.bytes = program.read()
        cls.image = PortableExecutable(cls.bytes)
        cls.found = {}
        for kind, name, language, data in cls.image.resources():
            cls.found.setdefault(kind, []).append((name, language, data))

    def only(self, kind, name):
        matches = [data for found_name, _, data in self.found.get(kind, []) if found_name == name]
        self.assertEqual(len(matches), 1, f"resource {kind}/{name}")
        return matches[0]

    def test_a_32_bit_windows_gui_program(self):
        self.assertEqual(self.image.machine, 0x014C, "machine type i386")
        self.assertEqual(self.image.magic, 0x10B, "PE32, not PE32+")
        self.assertEqual(self.image.subsystem, 2, "Windows GUI subsystem")
        self.assertTrue(self.image.characteristics & 0x0002, "an executable image")
        self.assertFalse(self.image.characteristics & 0x2000, "not a library")

    def test_shipped_without_debug_information(self):
        names = self.image.section_names
        self.assertEqual([name for name in names if name.startswith(".debug")], [])
        self.assertIn(".gnu_debuglink", names, "the name of its separate debug file")

    def test_version_block(self):
        key, versions, strings = version_block(self.only(RT_VERSION, 1))
        self.assertEqual(key, "VS_VERSION_INFO")
        self.assertEqual(versions["signature"], 0xFEEF04BD)
        identity = self.identity
        version = tuple(int(part) for part in identity["CV_INSTALLER_VERSION_TEXT"].split("."))
        self.assertEqual(versions["file"], version)
        self.assertEqual(versions["product"], version)
        values = strings.get("040004b0", {})
        for name, value in (("ProductName", "Install"), ("ProductVersion", identity["CV_INSTALLER_LABEL"]),
                            ("FileVersion", identity["CV_INSTALLER_VERSION_TEXT"]),
                            ("FileDescription", "Installeur " + identity["CV_PRODUCT_TITLE"]),
                            ("CompanyName", identity["CV_MAKER_NAME"]),
                            ("OriginalFilename", identity["CV_INSTALLER_FILE_NAME"]),
                            ("ApplicationId", identity["CV_APPLICATION_ID"])):
            self.assertEqual(values.get(name), value, name)

    def test_manifest(self):
        manifest = ElementTree.fromstring(self.only(RT_MANIFEST, 1))
        identity = manifest.find(ASM_V1 + "assemblyIdentity")
        self.assertEqual(identity.get("processorArchitecture"), "x86")
        controls = [dependency for dependency in manifest.iter(ASM_V1 + "assemblyIdentity")
                    if dependency.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(controls), 1, "one dependency on the common controls")
        self.assertEqual(controls[0].get("version"), "6.0.0.0")
        self.assertEqual(controls[0].get("processorArchitecture"), "x86")
        levels = list(manifest.iter(ASM_V3 + "requestedExecutionLevel"))
        self.assertEqual([level.get("level") for level in levels], ["requireAdministrator"])
        dpi = [element.text for element in manifest.iter() if element.tag.endswith("}dpiAware")]
        self.assertEqual(dpi, ["true"])

    def test_string_tables_of_the_eight_languages(self):
        by_language = {}
        for name, language, data in self.found.get(RT_STRING, []):
            by_language.setdefault(language, {}).update(string_table(name, data))
        self.assertEqual(set(by_language), set(STRING_BLOCKS))
        french = {number - STRING_BLOCKS[0x040C] for number in by_language[0x040C]}
        self.assertIn(100, french, "the start page's message")
        for language, first in STRING_BLOCKS.items():
            messages = by_language[language]
            self.assertEqual({number - first for number in messages}, french, f"messages of language {language:#06x}")
            self.assertTrue(all(messages.values()), f"an empty message in language {language:#06x}")
        self.assertEqual(by_language[0x0409][2121], "Installation failed (Error Code %1).")

    def test_payload_is_the_packed_archive(self):
        embedded = self.only(RT_PAYLOAD, PAYLOAD_NAME)
        with open(self.payload, "rb") as packed:
            self.assertTrue(embedded == packed.read(), "resource 260/134 differs from " + self.payload)
        archive = bz2.BZ2Decompressor()
        header = archive.decompress(embedded, 12)
        toc_end, count = struct.unpack("<QI", header)
        self.assertEqual(count, manifest_entries(self.manifests))
        self.assertGreater(toc_end, 12)

    def test_no_program_in_it_ends_itself_for_a_test(self):
        # The variable that the test builds' step observer reads, as the programs hold it.
        variable = "CV_END_AFTER".encode("utf-16-le")
        self.assertNotIn(variable, self.bytes, "the installer")
        self.assertNotIn(variable, bz2.decompress(self.only(RT_PAYLOAD, PAYLOAD_NAME)), "a file of its payload")

    def test_block_index_is_the_packers(self):
        embedded = self.only(RT_PAYLOAD, BLOCKS_NAME)
        index = os.path.splitext(self.payload)[0] + ".blocks"
        with open(index, "rb") as written:
            self.assertTrue(embedded == written.read(), "resource 260/135 differs from " + index)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.stderr.write(__doc__)
        sys.exit(2)
    ShippedInstaller.installer, ShippedInstaller.payload = sys.argv[1:3]
    ShippedInstaller.identity = read_identity(sys.argv[3])
    ShippedInstaller.manifests = sys.argv[4:]
    result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
