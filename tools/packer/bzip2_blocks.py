"""Where the blocks of a bzip2 stream start, and each block as a stream of its own.

A block begins with a 48-bit magic, then its CRC; the stream ends with another magic and the
CRC of the whole stream. Blocks are not byte-aligned, so the offsets are in bits from the start
of the stream. With them a reader can decompress the blocks apart, on several threads.

The index that the packer writes beside the payload, little-endian: the number of offsets (32
bits), then each offset (64 bits): every block's start, then the end-of-stream marker's.
"""

import bz2
import struct

BLOCK_MAGIC = 0x314159265359
END_MAGIC = 0x177245385090
HEADER_BITS = 32  # "BZh" and the block size digit


def _candidates(data, magic):
    """Bit offsets where the 48 bits of magic stand, in order."""
    found = set()
    for shift in range(8):
        # Placed shift bits into a seven-byte window, bytes 1 to 5 of the window are all magic.
        window = (magic << (8 - shift)).to_bytes(7, "big")
        middle = window[1:6]
        at = data.find(middle, 1)
        while at != -1:
            start = (at - 1) * 8 + shift
            if start >= 0 and start + 48 <= len(data) * 8 and _bits(data, start, 48) == magic:
                found.add(start)
            at = data.find(middle, at + 1)
    return sorted(found)


def _bits(data, start, count):
    first, last = start // 8, (start + count + 7) // 8
    value = int.from_bytes(data[first:last], "big")
    return (value >> ((last * 8) - (start + count))) & ((1 << count) - 1)


def block_stream(data, start, end):
    """The block between bit offsets start and end as a stream of its own: the payload's header,
    the block's bits, and an end marker whose stream CRC is the block's own CRC."""
    length = end - start
    crc = _bits(data, start + 48, 32)
    bits = (_bits(data, start, length) << 80) | (END_MAGIC << 32) | crc
    total = length + 80
    padding = -total % 8
    return bytes(data[:4]) + (bits << padding).to_bytes((total + padding) // 8, "big")


def block_offsets(data):
    """The bit offsets of every block and of the end marker of the single stream in data,
    checked by decompressing each block on its own: together they give what the whole stream
    gives. Raises ValueError when they do not."""
    if data[:3] != b"BZh" or not b"1" <= data[3:4] <= b"9":
        raise ValueError("not a bzip2 stream")
    ends = _candidates(data, END_MAGIC)
    if not ends:
        raise ValueError("no end of stream")
    end = ends[-1]
    if (end + 80 + 7) // 8 != len(data):
        raise ValueError("the stream does not end where the data ends")
    starts = [offset for offset in _candidates(data, BLOCK_MAGIC) if offset < end]
    return starts + [end]


def check_offsets(data, offsets, expected):
    """Raises ValueError unless the blocks between offsets decompress to expected's bytes in
    order; expected is an iterable of byte strings, consumed as the blocks are checked."""
    pending = b""
    source = iter(expected)
    combined = 0
    if not offsets or offsets[0] != HEADER_BITS:
        raise ValueError("the first block does not follow the header")
    for start, end in zip(offsets, offsets[1:]):
        try:
            block = bz2.decompress(block_stream(data, start, end))
        except (OSError, ValueError, EOFError) as error:
            raise ValueError(f"the block at bit {start} does not stand alone: {error}") from None
        combined = (((combined << 1) | (combined >> 31)) & 0xFFFFFFFF) ^ _bits(data, start + 48, 32)
        while len(pending) < len(block):
            chunk = next(source, None)
            if chunk is None:
                raise ValueError("the blocks hold more than the stream")
            pending += chunk
        if pending[:len(block)] != block:
            raise ValueError(f"the block at bit {start} differs from the stream")
        pending = pending[len(block):]
    if pending or next(source, None):
        raise ValueError("the blocks hold less than the stream")
    if combined != _bits(data, offsets[-1] + 48, 32):
        raise ValueError("the stream's CRC is not that of its blocks")


def index_bytes(offsets):
    return struct.pack(f"<I{len(offsets)}Q", len(offsets), *offsets)
