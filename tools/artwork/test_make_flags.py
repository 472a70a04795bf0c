#!/usr/bin/env python3
"""Tests of the flag drawing: the same bytes on every run, and icons Windows reads as 24-bit 18 by 12."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_flags  # noqa: E402

SCRIPT = make_flags.__file__
NAMES = sorted(make_flags.FLAGS)


def draw(folder, names):
    return subprocess.run([sys.executable, SCRIPT, folder] + names, capture_output=True, text=True)


class Flags(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def drawn(self, run):
        folder = os.path.join(self.folder.name, run)
        self.assertEqual(draw(folder, NAMES).returncode, 0)
        return {name: open(os.path.join(folder, name + '.ico'), 'rb').read() for name in NAMES}

    def test_two_runs_write_the_same_bytes(self):
        self.assertEqual(len(NAMES), 20)
        self.assertEqual(self.drawn('first'), self.drawn('second'))

    def test_each_icon_is_one_opaque_24_bit_image(self):
        for name, data in self.drawn('icons').items():
            with self.subTest(name):
                self.assertEqual(struct.unpack_from('<HHH', data), (0, 1, 1))
                width, height, colours, _, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6)
                self.assertEqual((width, height, colours, planes, bits, offset), (18, 12, 0, 1, 24, 22))
                self.assertEqual(offset + size, len(data))
                header = struct.unpack_from('<IiiHHI', data, offset)
                self.assertEqual(header, (40, 18, 24, 1, 24, 0))
                colour_bytes = 56 * 12  # rows of 54 bytes padded to 56
                mask = data[offset + 40 + colour_bytes:]
                self.assertEqual(mask, bytes(4 * 12))
                # Not one colour everywhere: a flag was drawn.
                rows = [data[offset + 40 + 56 * y:offset + 40 + 56 * y + 54] for y in range(12)]
                self.assertGreater(len({row[x:x + 3] for row in rows for x in range(0, 54, 3)}), 1)

    def test_unknown_name_is_refused(self):
        result = draw(os.path.join(self.folder.name, 'refused'), ['german', 'atlantis'])
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('atlantis', result.stderr)


if __name__ == '__main__':
    unittest.main()
