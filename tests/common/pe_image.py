"""The headers of a PE file and the mapping of its addresses to file offsets, for the checks that
read the shipped executables without running them."""
import struct


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, symbols, symbol_count, optional_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + {0x10B: 96, 0x20B: 112}[self.magic]
        count, = struct.unpack_from("<I", data, directories - 4)
        # (address, size) of each data directory: 1 imports, 2 resources, 13 delay-load imports.
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(count)]
        self.sections = []
        self.section_names = []
        for index in range(sections):
            at = optional + optional_size + 40 * index
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))
            name = data[at:at + 8].rstrip(b"\0").decode("ascii")
            if name.startswith("/"):
                # A long name stands in the string table after the symbols.
                start = symbols + 18 * symbol_count + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii")
            self.section_names.append(name)

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} lies in no section")
