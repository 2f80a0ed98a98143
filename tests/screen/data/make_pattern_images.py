#!/usr/bin/env python3
"""Writes the pattern-image fixtures of the cutting tests (24-bit bitmaps)
into the folder of this script.  Run it again after changing a picture here;
the tests read the files it wrote."""
import os
import struct

WHITE = (255, 255, 255)
MAGENTA = (255, 0, 255)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
RED = (255, 0, 0)


class Picture:
    def __init__(self, width, height, colour=WHITE):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def set(self, x, y, colour):
        self.pixels[y][x] = colour

    def ring(self, left, top, right, bottom, colour):
        """A cell's one-pixel ring; columns left..right, rows top..bottom."""
        for x in range(left, right + 1):
            self.set(x, top, colour)
            self.set(x, bottom, colour)
        for y in range(top, bottom + 1):
            self.set(left, y, colour)
            self.set(right, y, colour)

    def fill(self, left, top, right, bottom, colour):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set(x, y, colour)

    def save(self, name):
        stride = (self.width * 3 + 3) // 4 * 4
        rows = b''
        for row in reversed(self.pixels):  # bottom-up
            data = b''.join(bytes((b, g, r)) for (r, g, b) in row)
            rows += data + b'\0' * (stride - len(data))
        header = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), 'wb') as f:
            f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(rows), 0, 0, 54) + header + rows)


# Three cells: A with its ring at columns 2..19 and rows 2..19 (pattern
# (3, 3, 19, 19)), B one column after A's ring (found by the scan resuming
# at column 21), C lower down; a pixel near white counts as separator.
p = Picture(40, 24)
p.ring(2, 2, 19, 19, MAGENTA)
p.fill(3, 3, 18, 18, MAGENTA)
p.set(3, 3, BLUE)
p.set(18, 18, RED)
p.ring(21, 2, 30, 8, GREEN)
p.ring(32, 12, 37, 17, BLUE)
p.set(35, 2, (250, 250, 245))
p.save('cells.bmp')

# A cell whose ring reaches the right edge: the whole image is one pattern.
p = Picture(20, 10)
p.ring(12, 2, 19, 7, MAGENTA)
p.save('right_edge.bmp')

# A cell two pixels wide has no inside.
p = Picture(20, 10)
p.ring(3, 2, 4, 7, MAGENTA)
p.save('narrow.bmp')

# Only the separator colour: no patterns.
Picture(8, 8).save('blank.bmp')
Picture(1, 1).save('one_pixel.bmp')
