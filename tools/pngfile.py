"""The PNG writer the picture tools share: 8-bit grey, RGB or RGBA pictures, no filtering,
deflated at level 9, so the same samples always make the same bytes. Standard library only.

A tool in a folder below tools/ finds it with
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
"""
import struct
import zlib

# Samples a pixel -> the PNG colour type.
_COLOUR_TYPES = {1: 0, 3: 2, 4: 6}


def encode(width, height, rows, channels=4):
    """The file's bytes. rows: `height` rows of `width * channels` samples (0..255) each, as
    bytes or any sequence of ints; channels: 1 (grey), 3 (RGB) or 4 (RGBA)."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, _COLOUR_TYPES[channels], 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write(path, width, height, rows, channels=4):
    """Writes the picture to `path` (see encode)."""
    with open(path, "wb") as f:
        f.write(encode(width, height, rows, channels))
