"""What the package test reads of an ELF program: its machine, whether it
asks for a dynamic loader, and its section names."""

import struct

PT_INTERP = 3


class Elf:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != b"\x7fELF" or data[4] not in (1, 2) or data[5] not in (1, 2):
            raise ValueError(path + ": not an ELF file")
        wide = data[4] == 2
        order = "<" if data[5] == 1 else ">"
        self.machine = struct.unpack_from(order + "H", data, 18)[0]
        if wide:
            phoff, shoff = struct.unpack_from(order + "QQ", data, 32)
            phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from(
                order + "HHHHH", data, 54)
            section_offset = 24
            offset_format = "Q"
        else:
            phoff, shoff = struct.unpack_from(order + "II", data, 28)
            phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from(
                order + "HHHHH", data, 42)
            section_offset = 16
            offset_format = "I"
        self.segment_types = [struct.unpack_from(order + "I", data, phoff + i * phentsize)[0]
                              for i in range(phnum)]

        def section(i):
            base = shoff + i * shentsize
            name = struct.unpack_from(order + "I", data, base)[0]
            offset = struct.unpack_from(order + offset_format, data, base + section_offset)[0]
            return name, offset

        names_at = section(shstrndx)[1] if shnum else 0
        self.sections = []
        for i in range(shnum):
            name = section(i)[0]
            end = data.index(b"\0", names_at + name)
            self.sections.append(data[names_at + name:end].decode("ascii"))

    @property
    def static(self):
        return PT_INTERP not in self.segment_types

    @property
    def stripped(self):
        return ".symtab" not in self.sections and not any(
            name.startswith(".debug") for name in self.sections)
