#!/usr/bin/env python3
"""Draws the eleven pointer shapes as 32 x 32 two-colour XPM files beside this script.

Each is the usual slanted arrow with its hot spot at the top-left pixel and a small symbol at its
lower right. Run it again after changing a shape; the XPM files are committed.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32
NONE, BLACK, WHITE = " ", "#", "."
COLOURS = {NONE: "None", BLACK: "#000000", WHITE: "#FFFFFF"}

# The slanted arrow: black outline, white inside, tip at (0, 0).
ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]


def canvas():
    grid = [[NONE] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c != " ":
                grid[y][x] = c
    return grid


def put(grid, x, y, c=BLACK):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        grid[y][x] = c


def ellipse(grid, left, top, width, height, filled=False, thickness=1.6):
    cx, cy, a, b = left + width / 2, top + height / 2, width / 2, height / 2
    for y in range(top, top + height):
        for x in range(left, left + width):
            d = ((x + 0.5 - cx) / a) ** 2 + ((y + 0.5 - cy) / b) ** 2
            inner = ((x + 0.5 - cx) / max(a - thickness, 0.1)) ** 2 + \
                    ((y + 0.5 - cy) / max(b - thickness, 0.1)) ** 2
            if d <= 1.0 and (filled or inner > 1.0):
                put(grid, x, y)
            elif d <= 1.0:
                put(grid, x, y, WHITE)


def rectangle(grid, left, top, width, height):
    for y in range(top, top + height):
        for x in range(left, left + width):
            edge = x in (left, left + width - 1) or y in (top, top + height - 1)
            put(grid, x, y, BLACK if edge else WHITE)


def right_arrow(grid, left, y, length):
    for x in range(left, left + length):
        put(grid, x, y)
    tip = left + length - 1
    for d in range(1, 4):
        put(grid, tip - d, y - d)
        put(grid, tip - d, y + d)


def simple(grid, l, t):
    ellipse(grid, l, t, 11, 11)


def rec(grid, l, t):
    rectangle(grid, l, t, 10, 10)


def oval(grid, l, t):
    ellipse(grid, l, t + 2, 13, 8)


def mark(grid, l, t):
    ellipse(grid, l, t, 12, 12, thickness=1.2)
    ellipse(grid, l + 3, t + 3, 6, 6, filled=True)


def trans(grid, l, t):
    rectangle(grid, l + 3, t - 2, 4, 14)


def symbol_with_arrow(symbol):
    def draw(grid):
        symbol(grid, 14, 18)
        right_arrow(grid, 25, 23, 7)
    return draw


def only(symbol):
    def draw(grid):
        symbol(grid, 18, 18)
    return draw


def arc(grid):
    right_arrow(grid, 16, 24, 14)


POINTERS = {
    "SIMPLE": only(simple),
    "REC": only(rec),
    "OVAL1": only(oval),
    "MARK": only(mark),
    "TRANS": only(trans),
    "ARC": arc,
    "ARCREC": symbol_with_arrow(rec),
    "ARCOVAL": symbol_with_arrow(oval),
    "ARCSIM": symbol_with_arrow(simple),
    "ARCTRAN": symbol_with_arrow(trans),
    "ARCMARK": symbol_with_arrow(mark),
}


def write_xpm(name, grid):
    lines = [f'"{SIZE} {SIZE} 3 1",'] + [f'"{c} c {COLOURS[c]}",' for c in (NONE, BLACK, WHITE)]
    lines += [f'"{"".join(row)}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    text = "/* XPM */\nstatic const char *" + name.lower() + "[] = {\n" + "\n".join(lines) + "\n};\n"
    with open(os.path.join(HERE, name + ".xpm"), "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    for pointer_name, draw in POINTERS.items():
        grid = canvas()
        draw(grid)
        write_xpm(pointer_name, grid)
