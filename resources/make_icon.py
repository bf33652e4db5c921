#!/usr/bin/env python3
"""Draws the program's 32 x 32, 16-colour icon: a cube within a cube, edges joined, on a
dark rounded tile. Writes tessarin_icon.xpm (compiled into the program) and tessarin.png
(installed for the desktop). Run it from this folder after changing the drawing."""
import struct
import zlib

SIZE = 32
# Palette: index -> (xpm key, rgb or None for transparent). 16 entries.
PALETTE = [
    (' ', None),
    ('.', (0x0A, 0x0C, 0x24)), ('#', (0x12, 0x16, 0x3A)), ('a', (0x1A, 0x22, 0x52)),
    ('b', (0x22, 0x30, 0x6C)), ('c', (0x2C, 0x40, 0x88)), ('d', (0x36, 0x54, 0xA4)),
    ('e', (0x3E, 0x6C, 0xC0)), ('f', (0x46, 0x88, 0xD8)), ('g', (0x50, 0xA8, 0xE8)),
    ('h', (0x60, 0xC8, 0xF0)), ('i', (0x80, 0xE0, 0xF8)), ('j', (0xB0, 0xF0, 0xFF)),
    ('k', (0xFF, 0xFF, 0xFF)), ('l', (0xF0, 0x90, 0x30)), ('m', (0xFF, 0xD0, 0x60)),
]

img = [[0] * SIZE for _ in range(SIZE)]

# Rounded tile with a vertical gradient.
for y in range(SIZE):
    for x in range(SIZE):
        dx = max(2 - x, x - 29, 0)
        dy = max(2 - y, y - 29, 0)
        if dx * dx + dy * dy <= 4:
            img[y][x] = 1 + min(4, y // 7)


def line(x0, y0, x1, y1, c):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        img[y0][x0] = max(img[y0][x0], c)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def square(x0, y0, x1, y1, c):
    line(x0, y0, x1, y0, c)
    line(x1, y0, x1, y1, c)
    line(x1, y1, x0, y1, c)
    line(x0, y1, x0, y0, c)


outer = (5, 5, 26, 26)
inner = (11, 11, 20, 20)
for (ox, oy), (ix, iy) in zip([(5, 5), (26, 5), (26, 26), (5, 26)],
                              [(11, 11), (20, 11), (20, 20), (11, 20)]):
    line(ox, oy, ix, iy, 8)
square(*outer, 10)
square(*inner, 12)
for x, y in [(5, 5), (26, 5), (26, 26), (5, 26)]:
    img[y][x] = 13
for x, y in [(11, 11), (20, 11), (20, 20), (11, 20)]:
    img[y][x] = 15
img[15][15] = img[16][16] = 14
img[15][16] = img[16][15] = 15

with open('tessarin_icon.xpm', 'w') as f:
    f.write('/* XPM */\n')
    f.write('/* The program icon, 32 x 32, 16 colours; drawn by make_icon.py. */\n')
    f.write('static const char* const tessarin_icon_xpm[] = {\n')
    f.write(f'"{SIZE} {SIZE} {len(PALETTE)} 1",\n')
    for key, rgb in PALETTE:
        colour = 'None' if rgb is None else '#%02X%02X%02X' % rgb
        f.write(f'"{key} c {colour}",\n')
    rows = [''.join(PALETTE[i][0] for i in row) for row in img]
    f.write(',\n'.join(f'"{r}"' for r in rows))
    f.write('};\n')


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


raw = b''
for row in img:
    raw += b'\0'
    for i in row:
        rgb = PALETTE[i][1]
        raw += bytes(rgb + (255,)) if rgb else b'\0\0\0\0'
with open('tessarin.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n')
    f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)))
    f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
    f.write(chunk(b'IEND', b''))
