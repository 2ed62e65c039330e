"""Compares a Linux and a Windows capture of the same frame, which the same
Mesa draws from the same simulation: they may differ only where the view
matrix does. Its sine, cosine and tangent come from each system's C library,
and mingw-w64's sinf, cosf and tanf round a few arguments otherwise than
glibc's (in the last bit: they go through double), which moves a streak's
vertex across a pixel's edge now and then: one pixel of a thin streak drawn
in one picture, its neighbour in the other. So each differing pixel is named:
"a streak's pixel moved" when the differences around it are as sparse as
that (at most 3 in its 3 x 3 neighbourhood); a patch of differences (a
different flow, view or colour) has no known cause, and neither have more
than a handful of moved pixels. Exit code 0 when every difference is named.
"""
import sys

from PIL import Image

# A streak pixel moved now and then, never a picture's worth: 0.05 % of it.
MOST_MOVED = 640 * 480 // 2000


def neighbours_differing(differing, x, y):
    return sum((nx, ny) in differing for nx in range(x - 1, x + 2) for ny in range(y - 1, y + 2))


def main(linux_path, windows_path):
    linux = Image.open(linux_path).convert("RGBA")
    windows = Image.open(windows_path).convert("RGBA")
    if linux.size != windows.size:
        print(f"sizes differ: {linux.size} on Linux, {windows.size} on Windows")
        return 1
    lp, wp = linux.load(), windows.load()
    width, height = linux.size
    differing = {(x, y) for y in range(height) for x in range(width) if lp[x, y] != wp[x, y]}
    unexplained = moved = 0
    for x, y in sorted(differing, key=lambda p: (p[1], p[0])):
        if neighbours_differing(differing, x, y) <= 3:
            moved += 1
            cause = "a streak's pixel moved (the C library's trigonometry in the view matrix)"
        else:
            unexplained += 1
            cause = "part of a patch of differences: no known cause"
        print(f"({x}, {y}): Linux {lp[x, y]}, Windows {wp[x, y]}: {cause}")
    print(f"{moved} pixels moved, {unexplained} unexplained")
    if moved > MOST_MOVED:
        print(f"more than {MOST_MOVED} moved pixels: more than the view matrix's last bit")
    return 1 if unexplained or moved > MOST_MOVED else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
