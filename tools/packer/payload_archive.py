"""Reads the table of contents of a decompressed payload archive, for the checks of what the
packer wrote."""

import struct


def read_table(archive):
    """toc_end, the offset after the last record, and (source, destination, kind, size, crc) of
    every record."""
    toc_end, count = struct.unpack_from("<QI", archive)
    offset, records = 12, []
    for _ in range(count):
        fields = []
        for _ in range(2):
            (length,) = struct.unpack_from("<I", archive, offset)
            fields.append(archive[offset + 4:offset + 4 + 2 * length].decode("utf-16-le"))
            offset += 4 + 2 * length
        kind, size, crc = struct.unpack_from("<IQI", archive, offset)
        offset += 16
        records.append((fields[0], fields[1], kind, size, crc))
    return toc_end, offset, records


def bodies(archive):
    """(record, body) of every entry, in archive order."""
    toc_end, _, records = read_table(archive)
    offset = toc_end
    for record in records:
        yield record, archive[offset:offset + record[3]]
        offset += record[3]
