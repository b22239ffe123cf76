#!/usr/bin/env python3
"""Completes the PDB that GNU ld writes for the DLL with what a Windows debugger needs to
name a crash address: a procedure record (S_GPROC32) and a CodeView line table for each
function that the DLL's DWARF describes, in the module that holds its code.

ld's PDB has the section headers, section contributions, modules and public symbols of
the DLL and the GUID and age that the DLL's debug directory names; its modules carry no
symbols or lines, since GCC writes DWARF only. Those come from the DWARF of the DLL as
linked (llvm-dwarfdump reads it), so every address is the DLL's own. The GUID and age
stay as they are, which keeps the PDB matched to the DLL; the PDB's time stamp becomes
the DLL's, so that one build gives one PDB.

usage: pdb_lines.py DWARFDUMP DLL_WITH_DWARF PDB_IN PDB_OUT
"""
import bisect
import re
import struct
import subprocess
import sys

MSF_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\x00\x00\x00"
NIL = 0xFFFFFFFF


# ---- MSF container: a list of streams in fixed-size blocks ------------------------------

def read_msf(data):
    if data[:32] != MSF_MAGIC:
        sys.exit("pdb_lines: not an MSF 7.00 file")
    block, _, _, directory_bytes, _, map_block = struct.unpack_from("<6I", data, 32)
    directory_blocks = (directory_bytes + block - 1) // block
    indices = struct.unpack_from("<%dI" % directory_blocks, data, map_block * block)
    directory = b"".join(data[i * block:(i + 1) * block] for i in indices)[:directory_bytes]
    count = struct.unpack_from("<I", directory)[0]
    sizes = struct.unpack_from("<%dI" % count, directory, 4)
    position = 4 + 4 * count
    streams = []
    for size in sizes:
        if size == NIL:
            streams.append(None)
            continue
        n = (size + block - 1) // block
        blocks = struct.unpack_from("<%dI" % n, directory, position)
        position += 4 * n
        streams.append(b"".join(data[b * block:(b + 1) * block] for b in blocks)[:size])
    return streams


def write_msf(streams, block=4096):
    """Superblock in block 0, the free block map in blocks 1 and 2, then each stream's
    blocks in order, the directory, and the block that lists the directory's blocks."""
    blocks = [b"", b"", b""]
    directory_lists = []
    for stream in streams:
        own = []
        for at in range(0, len(stream or b""), block):
            own.append(len(blocks))
            blocks.append(stream[at:at + block])
        directory_lists.append(own)
    directory = struct.pack("<I", len(streams))
    directory += b"".join(struct.pack("<I", NIL if s is None else len(s)) for s in streams)
    directory += b"".join(struct.pack("<%dI" % len(own), *own) for own in directory_lists)
    directory_indices = []
    for at in range(0, len(directory), block):
        directory_indices.append(len(blocks))
        blocks.append(directory[at:at + block])
    map_block = len(blocks)
    blocks.append(struct.pack("<%dI" % len(directory_indices), *directory_indices))
    total = len(blocks)
    if total > 8 * block:
        sys.exit("pdb_lines: PDB larger than one free block map covers")
    # A set bit is a free block: every block up to the last is in use.
    free_map = bytearray(b"\xff" * block)
    for b in range(total):
        free_map[b // 8] &= ~(1 << (b % 8)) & 0xFF
    blocks[0] = MSF_MAGIC + struct.pack("<6I", block, 1, total, len(directory), 0, map_block)
    blocks[1] = bytes(free_map)
    blocks[2] = b"\xff" * block
    return b"".join(b.ljust(block, b"\0") for b in blocks)


# ---- The DLL: time stamp and sections, for segment:offset addresses ----------------------

def read_pe(path):
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    _, _, section_count, time_stamp = struct.unpack_from("<IHHI", data, pe)
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    image_base = struct.unpack_from("<Q" if magic == 0x20B else "<I", data, optional + (24 if magic == 0x20B else 28))[0]
    sections = []
    for i in range(section_count):
        header = optional + optional_size + 40 * i
        virtual_size, virtual_address = struct.unpack_from("<II", data, header + 8)
        sections.append((image_base + virtual_address, virtual_size))
    return time_stamp, sections


def segment_offset(sections, address):
    for index, (start, size) in enumerate(sections):
        if start <= address < start + size:
            return index + 1, address - start
    return None


# ---- The DWARF, as llvm-dwarfdump prints it ----------------------------------------------

def read_functions(dwarfdump, dll):
    """(name, [(low, high)]) of each subprogram with code, named by the declaration it
    defines or the inlined original it stems from where it has no name of its own."""
    text = subprocess.run([dwarfdump, "--debug-info", dll], check=True, capture_output=True, text=True).stdout
    dies = {}
    order = []
    current = None
    in_ranges = False
    for line in text.splitlines():
        m = re.match(r"^0x([0-9a-f]+):\s+(DW_TAG_\w+)", line)
        if m:
            current = {"tag": m.group(2), "ranges": []}
            dies[int(m.group(1), 16)] = current
            order.append(current)
            in_ranges = False
            continue
        if current is None:
            continue
        m = re.match(r"^\s+\[0x([0-9a-f]+), 0x([0-9a-f]+)\)", line)
        if in_ranges and m:
            current["ranges"].append((int(m.group(1), 16), int(m.group(2), 16)))
            continue
        in_ranges = False
        m = re.match(r"^\s+(DW_AT_\w+)\s+\((.*)$", line)
        if not m:
            continue
        attribute, value = m.groups()
        if attribute in ("DW_AT_name", "DW_AT_linkage_name", "DW_AT_MIPS_linkage_name"):
            s = re.match(r'"(.*)"\)$', value)
            if s:
                current["linkage" if attribute != "DW_AT_name" else "name"] = s.group(1)
        elif attribute in ("DW_AT_low_pc", "DW_AT_high_pc"):
            current[attribute] = int(value.rstrip(")"), 16)
        elif attribute in ("DW_AT_specification", "DW_AT_abstract_origin"):
            current["origin"] = int(value.split()[0].rstrip(")"), 16)
        elif attribute == "DW_AT_ranges":
            in_ranges = True

    def name_of(die, depth=0):
        if "linkage" in die or "name" in die or depth > 8:
            return die.get("linkage") or die.get("name")
        origin = dies.get(die.get("origin"))
        return name_of(origin, depth + 1) if origin else None

    functions = []
    for die in order:
        if die["tag"] != "DW_TAG_subprogram":
            continue
        ranges = list(die["ranges"])
        if "DW_AT_low_pc" in die and "DW_AT_high_pc" in die:
            ranges.insert(0, (die["DW_AT_low_pc"], die["DW_AT_high_pc"]))
        ranges = [(low, high) for low, high in ranges if low and high > low]
        name = name_of(die)
        if ranges and name:
            functions.append((name, ranges))
    return functions


def read_lines(dwarfdump, dll):
    """Rows (address, line, file path) of every line table, end_sequence rows included
    with line 0, sorted by address."""
    text = subprocess.run([dwarfdump, "--debug-line", dll], check=True, capture_output=True, text=True).stdout
    rows = []
    directories, files = {}, {}
    entry = None
    for line in text.splitlines():
        if line.startswith("debug_line["):
            directories, files, entry = {}, {}, None
            continue
        m = re.match(r'^include_directories\[\s*(\d+)\] = "(.*)"$', line)
        if m:
            directories[int(m.group(1))] = m.group(2)
            continue
        m = re.match(r"^file_names\[\s*(\d+)\]:", line)
        if m:
            entry = files.setdefault(int(m.group(1)), {})
            continue
        m = re.match(r'^\s+name: "(.*)"$', line)
        if m and entry is not None:
            entry["name"] = m.group(1)
            continue
        m = re.match(r"^\s+dir_index: (\d+)$", line)
        if m and entry is not None:
            entry["dir"] = int(m.group(1))
            continue
        m = re.match(r"^0x([0-9a-f]+)\s+(\d+)\s+\d+\s+(\d+)\s+\d+\s+\d+(.*)$", line)
        if m:
            address, number, file_index = int(m.group(1), 16), int(m.group(2)), int(m.group(3))
            f = files.get(file_index, {})
            path = f.get("name", "?")
            if not path.startswith("/"):
                directory = directories.get(f.get("dir", 0), "")
                path = directory + "/" + path if directory else path
            rows.append((address, 0 if "end_sequence" in m.group(4) else number, path))
    rows.sort(key=lambda r: r[0])
    # The last row at an address is the one in force there; a row that repeats the line
    # before it adds nothing.
    kept = []
    for row in rows:
        if kept and kept[-1][0] == row[0]:
            kept.pop()
        if not (kept and kept[-1][1:] == row[1:] and row[1]):
            kept.append(row)
    return kept


def demangled(dwarfdump, names):
    """C++ names as a debugger shows them; llvm-cxxfilt lies beside llvm-dwarfdump."""
    mangled = sorted({n for n in names if n.startswith("_Z")})
    if not mangled:
        return {}
    cxxfilt = dwarfdump.replace("llvm-dwarfdump", "llvm-cxxfilt")
    out = subprocess.run([cxxfilt], input="\n".join(mangled) + "\n", check=True, capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(mangled, out)) if len(out) == len(mangled) else {}


# ---- CodeView: procedures and lines of one module ----------------------------------------

def padded(record, kind):
    """A symbol record: length, kind, body, padded to 4 bytes."""
    body = struct.pack("<H", kind) + record
    body += b"\0" * ((-(len(body) + 2)) % 4)
    return struct.pack("<H", len(body)) + body


def subsection(kind, body):
    return struct.pack("<II", kind, len(body)) + body + b"\0" * ((-len(body)) % 4)


def module_stream(functions, names):
    """Signature 4 (C13), S_GPROC32 .. S_END per function, then C13 line subsections for
    each function and one file checksum subsection naming the files."""
    symbols = bytearray(struct.pack("<I", 4))
    line_subsections = bytearray()
    checksum_offsets = {}
    for name, segment, offset, length, lines in functions:
        start = len(symbols)
        proc = struct.pack("<IIIIIIIIHB", 0, 0, 0, length, 0, length, 0, offset, segment, 0) + name.encode() + b"\0"
        proc_record = padded(proc, 0x1110)
        end_at = start + len(proc_record)
        proc_record = proc_record[:8] + struct.pack("<I", end_at) + proc_record[12:]
        symbols += proc_record + padded(b"", 0x0006)
        # Consecutive rows of one file make a block.
        blocks = []
        for row_offset, number, path in lines:
            if not blocks or blocks[-1][0] != path:
                blocks.append((path, []))
            blocks[-1][1].append((row_offset, number))
        body = struct.pack("<IHHI", offset, segment, 0, length)
        for path, rows in blocks:
            if path not in checksum_offsets:
                checksum_offsets[path] = 8 * len(checksum_offsets)
            body += struct.pack("<III", checksum_offsets[path], len(rows), 12 + 8 * len(rows))
            body += b"".join(struct.pack("<II", o, min(n, 0xFFFFFF) | 0x80000000) for o, n in rows)
        line_subsections += subsection(0xF2, body)
    # No checksum (kind 0): each entry is the name's offset, a zero size and kind, padding.
    checksums = b"".join(struct.pack("<IBBxx", names.offset(path), 0, 0) for path in checksum_offsets)
    c13 = bytes(line_subsections) + subsection(0xF4, checksums)
    return bytes(symbols) + c13 + struct.pack("<I", 0), len(symbols), len(c13), list(checksum_offsets)


# ---- /names: the string table that file checksums and file info point into -------------

def hash_v1(data):
    result = 0
    whole = len(data) // 4
    for (value,) in struct.iter_unpack("<I", data[:whole * 4]):
        result ^= value
    rest = data[whole * 4:]
    if len(rest) >= 2:
        result ^= struct.unpack_from("<H", rest)[0]
        rest = rest[2:]
    if rest:
        result ^= rest[0]
    result |= 0x20202020
    result ^= result >> 11
    return (result ^ (result >> 16)) & 0xFFFFFFFF


class Names:
    def __init__(self, stream):
        self.buffer = bytearray(b"\0")
        self.offsets = {"": 0}
        if stream and len(stream) >= 12:
            size = struct.unpack_from("<I", stream, 8)[0]
            for s in stream[12:12 + size].split(b"\0"):
                if s:
                    self.offset(s.decode("utf-8", "replace"))

    def offset(self, text):
        if text not in self.offsets:
            self.offsets[text] = len(self.buffer)
            self.buffer += text.encode() + b"\0"
        return self.offsets[text]

    def stream(self):
        strings = [s for s in self.offsets if s]
        buckets = [0] * (2 * len(strings) + 1)
        for s in strings:
            slot = hash_v1(s.encode()) % len(buckets)
            while buckets[slot]:
                slot = (slot + 1) % len(buckets)
            buckets[slot] = self.offsets[s]
        return (struct.pack("<III", 0xEFFEEFFE, 1, len(self.buffer)) + bytes(self.buffer)
                + struct.pack("<I", len(buckets)) + struct.pack("<%dI" % len(buckets), *buckets)
                + struct.pack("<I", len(strings)))


def names_stream_index(info):
    """The stream the PDB info stream's named stream map gives for "/names"."""
    size = struct.unpack_from("<I", info, 28)[0]
    strings = info[32:32 + size]
    at = 32 + size
    count, _, present_words = struct.unpack_from("<III", info, at)
    at += 12 + 4 * present_words
    deleted_words = struct.unpack_from("<I", info, at)[0]
    at += 4 + 4 * deleted_words
    for _ in range(count):
        key, stream = struct.unpack_from("<II", info, at)
        at += 8
        if strings[key:].split(b"\0")[0] == b"/names":
            return stream
    sys.exit("pdb_lines: the PDB has no /names stream")


# ---- The DBI stream: module records, contributions, file info ---------------------------

def main():
    dwarfdump, dll, pdb_in, pdb_out = sys.argv[1:5]
    with open(pdb_in, "rb") as f:
        streams = read_msf(f.read())
    time_stamp, sections = read_pe(dll)

    info = bytearray(streams[1])
    struct.pack_into("<I", info, 4, time_stamp)
    streams[1] = bytes(info)
    names_index = names_stream_index(streams[1])
    names = Names(streams[names_index])

    dbi = bytearray(streams[3])
    header = struct.unpack_from("<iIIHHHHHHiiiiiIiiHHI", dbi, 0)
    module_size, contribution_size, map_size, file_info_size = header[9:13]
    modules_at = 64
    contributions_at = modules_at + module_size
    file_info_at = contributions_at + contribution_size + map_size

    # Module records: 64 fixed bytes, two names, aligned to 4.
    modules = []
    at = modules_at
    while at < contributions_at:
        end = dbi.index(b"\0", at + 64) + 1
        end = dbi.index(b"\0", end) + 1
        end += (-end) % 4
        modules.append(bytearray(dbi[at:end]))
        at = end

    # Which module holds each piece of code: the section contributions.
    version = struct.unpack_from("<I", dbi, contributions_at)[0]
    # Version 2 entries carry the COFF section index too.
    entry_size = 32 if version == 0xEFFE0000 + 20140516 else 28
    contributions = []
    for at in range(contributions_at + 4, contributions_at + contribution_size, entry_size):
        section, _, offset, size, _, module = struct.unpack_from("<HHiiIH", dbi, at)
        contributions.append((section, offset, offset + size, module))

    def module_of(segment, offset):
        for section, low, high, module in contributions:
            if section == segment and low <= offset < high:
                return module
        return None

    rows = read_lines(dwarfdump, dll)
    addresses = [r[0] for r in rows]
    per_module = {}
    functions = read_functions(dwarfdump, dll)
    readable = demangled(dwarfdump, [name for name, _ in functions])
    for name, ranges in functions:
        name = readable.get(name, name)
        for part, (low, high) in enumerate(ranges):
            place = segment_offset(sections, low)
            if place is None:
                continue
            module = module_of(*place)
            if module is None or module >= len(modules):
                continue
            first = bisect.bisect_left(addresses, low)
            last = bisect.bisect_left(addresses, high)
            lines = [(a - low, n, p) for a, n, p in rows[first:last] if n]
            if first > 0 and (not lines or lines[0][0] > 0) and rows[first - 1][1]:
                # The row in force at the function's first byte.
                lines.insert(0, (0, rows[first - 1][1], rows[first - 1][2]))
            label = name if part == 0 else name + ".part" + str(part)
            per_module.setdefault(module, []).append((label, place[0], place[1], high - low, lines))

    # Each module with functions gets its stream; the others keep theirs, with sizes
    # their streams hold.
    files_of = [[] for _ in modules]
    for index, record in enumerate(modules):
        stream_index = struct.unpack_from("<H", record, 34)[0]
        functions = sorted(per_module.get(index, []), key=lambda f: (f[1], f[2]))
        if functions:
            stream, symbol_size, c13_size, files = module_stream(functions, names)
            if stream_index == 0xFFFF:
                stream_index = len(streams)
                streams.append(None)
            streams[stream_index] = stream
            files_of[index] = files
            struct.pack_into("<HIII", record, 34, stream_index, symbol_size, 0, c13_size)
        elif stream_index != 0xFFFF:
            streams[stream_index] = struct.pack("<II", 4, 0)
            struct.pack_into("<III", record, 36, 4, 0, 0)
        struct.pack_into("<H", record, 48, min(len(files_of[index]), 0xFFFF))

    # File info: each module's files, as offsets into a buffer of names.
    buffer = bytearray()
    name_offsets = {}
    file_offsets = []
    for files in files_of:
        for path in files:
            if path not in name_offsets:
                name_offsets[path] = len(buffer)
                buffer += path.encode() + b"\0"
            file_offsets.append(name_offsets[path])
    file_info = struct.pack("<HH", len(modules), len(file_offsets) & 0xFFFF)
    start = 0
    for files in files_of:
        file_info += struct.pack("<H", start & 0xFFFF)
        start += len(files)
    file_info += b"".join(struct.pack("<H", min(len(f), 0xFFFF)) for f in files_of)
    file_info += b"".join(struct.pack("<I", o) for o in file_offsets) + bytes(buffer)
    file_info += b"\0" * ((-len(file_info)) % 4)

    # The EC names table, which readers expect even when it holds no name.
    type_server_size, _, debug_header_size, ec_size = header[13:17]
    type_server_at = file_info_at + file_info_size
    ec_at = type_server_at + type_server_size
    ec = dbi[ec_at:ec_at + ec_size] if ec_size else Names(None).stream()

    module_bytes = b"".join(modules)
    new_dbi = (bytearray(dbi[:64]) + module_bytes + dbi[contributions_at:file_info_at] + file_info
               + dbi[type_server_at:ec_at] + ec + dbi[ec_at + ec_size:])
    struct.pack_into("<ii", new_dbi, 24, len(module_bytes), contribution_size)
    struct.pack_into("<i", new_dbi, 36, len(file_info))
    struct.pack_into("<i", new_dbi, 52, len(ec))
    streams[3] = bytes(new_dbi)
    streams[names_index] = names.stream()

    with open(pdb_out, "wb") as f:
        f.write(write_msf(streams))


if __name__ == "__main__":
    main()
