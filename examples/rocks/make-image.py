# Draws images/rocks.bmp: two 16 x 16 patterns, a ship and a rock, each in
# a cell whose one-pixel ring is magenta, on a white sheet.
import os
import struct

W, H = 42, 22
WHITE, MAGENTA = (255, 255, 255), (255, 0, 255)
pixels = [[WHITE] * W for _ in range(H)]

def cell(left, draw):
    for y in range(18):
        for x in range(18):
            pixels[2 + y][left + x] = MAGENTA   # the ring, and see-through inside
    for y in range(16):
        for x in range(16):
            colour = draw(x - 7.5, y - 7.5)
            if colour:
                pixels[3 + y][left + 1 + x] = colour

def ship(dx, dy):   # a yellow arrow head pointing up
    return (255, 220, 0) if abs(dx) <= (dy + 8) / 2 else None

def rock(dx, dy):   # a grey ball
    return (150, 150, 150) if dx * dx + dy * dy <= 56 else None

cell(2, ship)
cell(22, rock)
os.makedirs("images", exist_ok=True)
row = W * 3 + (-W * 3) % 4   # rows are padded to four bytes
with open(os.path.join("images", "rocks.bmp"), "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + row * H, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, row * H, 2835, 2835, 0, 0))
    for y in reversed(range(H)):   # bottom row first
        line = b"".join(bytes((b, g, r)) for r, g, b in pixels[y])
        f.write(line + b"\0" * (row - W * 3))
