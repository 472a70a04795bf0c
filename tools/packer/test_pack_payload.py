#!/usr/bin/env python3
"""Tests of the packer: the archive it writes, and the manifests it refuses."""

import bz2
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
import bzip2_blocks  # noqa: E402
from payload_archive import read_table  # noqa: E402

PACKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pack_payload.py")


PROGRAMS = ("files/Veltrano.exe\t<InstallPath>\tprogram", "files/Uninstall.exe\t<InstallPath>\tuninstaller")


class Packer(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.makedirs(os.path.join(self.root, "files", "sub"))
        self.write("files/a.txt", b"alpha")
        self.write("files/sub/empty.dat", b"")
        self.write("files/big.bin", bytes(range(256)) * 5000)
        self.write("files/Veltrano.exe", b"MZ program")
        self.write("files/Uninstall.exe", b"MZ uninstaller")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, relative, data):
        with open(os.path.join(self.root, relative), "wb") as out:
            out.write(data)

    def pack(self, *lines, programs=PROGRAMS, arguments=()):
        """Packs the lines, which start at line 3 of the manifest, and then the programs."""
        manifest = os.path.join(self.root, "test.manifest")
        with open(manifest, "w", encoding="utf-8") as out:
            out.write("# a comment\n\n" + "".join(line + "\n" for line in lines + programs))
        output = os.path.join(self.root, "payload.bin")
        if os.path.exists(output):
            os.remove(output)
        result = subprocess.run([sys.executable, PACKER, "--root", self.root, *arguments, output, manifest],
                                capture_output=True, text=True)
        return result, output

    def packed(self, *lines, **options):
        result, output = self.pack(*lines, **options)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as payload:
            return payload.read()

    def refused(self, *lines, message, where="test.manifest:3", **options):
        result, output = self.pack(*lines, **options)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(message, result.stderr)
        self.assertIn(where, result.stderr)
        self.assertFalse(os.path.exists(output))

    def test_writes_the_archive_the_reader_expects(self):
        compressed = self.packed("files/a.txt\t<InstallPath>\\Lang\tlanguage_library",
                                 "files/sub/empty.dat\t<CommonData>\\Corvenna\\Veltrano 7\tuser_data",
                                 "files/big.bin\t<Temporary>\ttemporary")
        self.assertTrue(compressed.startswith(b"BZh1"))
        archive = bz2.decompress(compressed)
        toc_end, table_length, records = read_table(archive)
        self.assertEqual(toc_end, table_length)
        self.assertEqual([record[:3] for record in records], [
            ("files\\a.txt", "<InstallPath>\\Lang", 0),
            ("files\\sub\\empty.dat", "<CommonData>\\Corvenna\\Veltrano 7", 3),
            ("files\\big.bin", "<Temporary>", 5),
            ("files\\Veltrano.exe", "<InstallPath>", 1),
            ("files\\Uninstall.exe", "<InstallPath>", 2)])
        offset = toc_end
        for source, _, _, size, crc in records:
            with open(os.path.join(self.root, source.replace("\\", os.sep)), "rb") as original:
                body = original.read()
            self.assertEqual(archive[offset:offset + size], body)
            self.assertEqual(crc, zlib.crc32(body))
            offset += size
        self.assertEqual(offset, len(archive))

    def test_indexes_every_block_so_that_each_decompresses_alone(self):
        compressed = self.packed("files/big.bin\t<InstallPath>\tlanguage_library")
        with open(os.path.join(self.root, "payload.blocks"), "rb") as index:
            data = index.read()
        count = struct.unpack_from("<I", data)[0]
        offsets = struct.unpack_from(f"<{count}Q", data, 4)
        self.assertEqual(len(data), 4 + 8 * count)
        self.assertGreater(count - 1, 10, "the payload should span many blocks")
        self.assertEqual(offsets[0], 32)
        self.assertEqual((offsets[-1] + 80 + 7) // 8, len(compressed))
        blocks = [bz2.decompress(bzip2_blocks.block_stream(compressed, start, end))
                  for start, end in zip(offsets, offsets[1:])]
        self.assertEqual(b"".join(blocks), bz2.decompress(compressed))

    def test_packs_the_same_bytes_twice(self):
        line = "files/big.bin\t<InstallPath>\tlanguage_library"
        self.assertEqual(self.packed(line), self.packed(line))

    def test_resolves_dots_that_stay_below_the_placeholder(self):
        archive = bz2.decompress(self.packed("files/a.txt\t<InstallPath>/Lang/./x/../..\\Data\\\tsample"))
        self.assertEqual(read_table(archive)[2][0][1], "<InstallPath>\\Data")

    def test_uninstaller_source_names_the_given_file_and_records_it_beside_its_manifest(self):
        outside = tempfile.TemporaryDirectory()
        self.addCleanup(outside.cleanup)
        signed = os.path.join(outside.name, "Uninstall.exe")
        with open(signed, "wb") as out:
            out.write(b"MZ signed")
        archive = bz2.decompress(self.packed(programs=(PROGRAMS[0], "<Uninstaller>\t<InstallPath>\tuninstaller"),
                                             arguments=("--uninstaller", signed)))
        source = read_table(archive)[2][1][0]
        self.assertTrue(source.endswith("\\Uninstall.exe"))
        self.assertEqual(os.path.normpath(os.path.join(self.root, source.replace("\\", os.sep))), signed)
        self.assertTrue(archive.endswith(b"MZ signed"))

    def test_refuses_bad_lines_naming_the_line_and_the_reason(self):
        os.makedirs(os.path.join(self.root, "files", "folder.dll"))
        os.symlink("nowhere", os.path.join(self.root, "files", "dangling.dll"))
        deep = "\\".join(["a" * 40] * 6)
        cases = [
            ("files/missing.txt\t<InstallPath>\tsample", "missing file"),
            ("files/dangling.dll\t<InstallPath>\tsample", "cannot read"),
            ("files/folder.dll\t<InstallPath>\tsample", "cannot read"),
            ("files/a.txt\t<InstallPath>\tlibrary", "unknown kind 'library'"),
            ("files/a.txt\tC:\\Program Files\tsample", "known placeholder"),
            ("files/a.txt\t<installpath>\tsample", "known placeholder"),
            ("files/a.txt\t<Programs>\\Corvenna\tsample", "known placeholder"),
            ("files/a.txt\tLang\\<InstallPath>\tsample", "known placeholder"),
            ("files/a.txt\t<InstallPath>\\..\\x\tsample", "leaves its placeholder's folder"),
            ("files/a.txt\t<CommonData>\\Corvenna\\..\\..\tsample", "leaves its placeholder's folder"),
            ("files/a.txt\t<InstallPath>\\" + deep + "\tsample", "over MAX_PATH"),
            ("files/a.txt\t<Temporary>\\" + "t" * 160 + "\ttemporary", "over MAX_PATH"),
            ("files/a.txt\t<InstallPath>", "separated by tabs"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                self.refused(line, message=message)
        # The program line that follows the case's line is the second one.
        self.refused("files/a.txt\t<InstallPath>\\Lang\tprogram", where="test.manifest:4",
                     message="a second 'program' entry; the first is " + os.path.join(self.root, "test.manifest:3"))

    def test_target_that_just_fits_max_path_is_packed(self):
        # C:\\Program Files (x86)\\Corvenna\\Veltrano 7 (42), a folder, a.txt and two separators:
        # a folder of 210 characters gives 259, the most that a path buffer holds.
        self.packed("files/a.txt\t<InstallPath>\\" + "f" * 210 + "\tsample")
        self.refused("files/a.txt\t<InstallPath>\\" + "f" * 211 + "\tsample", message="over MAX_PATH")

    def test_refuses_a_payload_without_its_program_or_uninstaller(self):
        for programs, missing in ((PROGRAMS[1:], "'program'"), (PROGRAMS[:1], "'uninstaller'")):
            with self.subTest(missing=missing):
                self.refused("files/a.txt\t<InstallPath>\tsample", programs=programs,
                             message=f"no {missing} entry", where="test.manifest")

    def test_refuses_a_second_uninstaller_in_another_manifest(self):
        other = os.path.join(self.root, "other.manifest")
        with open(other, "w", encoding="utf-8") as out:
            out.write("files/sub/empty.dat\t<InstallPath>\\Tools\tuninstaller\n")
        manifest = os.path.join(self.root, "test.manifest")
        with open(manifest, "w", encoding="utf-8") as out:
            out.write("".join(line + "\n" for line in PROGRAMS))
        output = os.path.join(self.root, "payload.bin")
        result = subprocess.run([sys.executable, PACKER, output, manifest, other], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("other.manifest:1: a second 'uninstaller' entry; the first is " + manifest + ":2", result.stderr)

    def test_refuses_a_file_over_the_readers_limit(self):
        # Sparse: the packer refuses it by its size before reading it.
        with open(os.path.join(self.root, "files", "huge.dat"), "wb") as out:
            out.truncate(1 << 31)
        self.refused("files/huge.dat\t<InstallPath>\tsample", message="over the reader's limit")

    def test_refuses_two_entries_for_one_target(self):
        self.write("files/sub/a.txt", b"other")
        self.write("files/sub/A.TXT", b"upper")
        for second in ("files/sub/a.txt\t<InstallPath>\\\tsample", "files/sub/A.TXT\t<InstallPath>/.\tsample"):
            with self.subTest(second=second):
                self.refused("files/a.txt\t<InstallPath>\tsample", second,
                             message="already written by", where="test.manifest:4")


if __name__ == "__main__":
    unittest.main()
