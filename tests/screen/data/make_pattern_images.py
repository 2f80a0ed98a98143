#!/usr/bin/env python3
"""Writes the pattern-image fixtures of the cutting tests (24-bit bitmaps)
into the folder of this script.  Run it again after changing a picture here;
the tests read the files it wrote."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'scripts'))
from bmp_picture import Picture, WHITE  # noqa: E402

MAGENTA = (255, 0, 255)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
RED = (255, 0, 0)


def save(picture, name):
    picture.save(os.path.join(HERE, name))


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
save(p, 'cells.bmp')

# A cell whose ring reaches the right edge: the whole image is one pattern.
p = Picture(20, 10)
p.ring(12, 2, 19, 7, MAGENTA)
save(p, 'right_edge.bmp')

# A cell two pixels wide has no inside.
p = Picture(20, 10)
p.ring(3, 2, 4, 7, MAGENTA)
save(p, 'narrow.bmp')

# Only the separator colour: no patterns.
save(Picture(8, 8), 'blank.bmp')
save(Picture(1, 1), 'one_pixel.bmp')
