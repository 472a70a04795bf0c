#!/usr/bin/env python3
"""Tests of the flag drawing: the same bytes on every run, and icons Windows reads as 24-bit images of
18 by 12 pixels and of the sizes for 120, 144 and 192 DPI."""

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

    def test_each_icon_holds_one_opaque_24_bit_image_for_each_display_scale(self):
        sizes = [(18, 12), (23, 15), (27, 18), (36, 24)]
        for name, data in self.drawn('icons').items():
            with self.subTest(name):
                self.assertEqual(struct.unpack_from('<HHH', data), (0, 1, len(sizes)))
                end = 6 + 16 * len(sizes)
                for index, (w, h) in enumerate(sizes):
                    width, height, colours, _, planes, bits, size, offset = struct.unpack_from(
                        '<BBBBHHII', data, 6 + 16 * index)
                    self.assertEqual((width, height, colours, planes, bits, offset), (w, h, 0, 1, 24, end))
                    end = offset + size
                    header = struct.unpack_from('<IiiHHI', data, offset)
                    self.assertEqual(header, (40, w, 2 * h, 1, 24, 0))
                    colour_row = (w * 3 + 3) // 4 * 4
                    mask_row = (w + 31) // 32 * 4
                    self.assertEqual(size, 40 + (colour_row + mask_row) * h)
                    mask = data[offset + 40 + colour_row * h:end]
                    self.assertEqual(mask, bytes(mask_row * h))
                    # Not one colour everywhere: a flag was drawn.
                    rows = [data[offset + 40 + colour_row * y:offset + 40 + colour_row * y + 3 * w] for y in range(h)]
                    self.assertGreater(len({row[x:x + 3] for row in rows for x in range(0, 3 * w, 3)}), 1)
                self.assertEqual(end, len(data))

    def test_unknown_name_is_refused(self):
        result = draw(os.path.join(self.folder.name, 'refused'), ['german', 'atlantis'])
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('atlantis', result.stderr)


if __name__ == '__main__':
    unittest.main()
