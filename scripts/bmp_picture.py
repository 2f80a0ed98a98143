"""Pictures written as 24-bit bitmaps: what the pattern images of the kernel
and of the tests are drawn with (scripts/make-kernel-images,
tests/screen/data/make_pattern_images.py)."""
import struct

WHITE = (255, 255, 255)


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

    def save(self, path):
        stride = (self.width * 3 + 3) // 4 * 4
        rows = b''
        for row in reversed(self.pixels):  # bottom-up
            data = b''.join(bytes((b, g, r)) for (r, g, b) in row)
            rows += data + b'\0' * (stride - len(data))
        header = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        with open(path, 'wb') as f:
            f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(rows), 0, 0, 54) + header + rows)
