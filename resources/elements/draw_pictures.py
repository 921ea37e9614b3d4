#!/usr/bin/env python3
"""Draws the five element pictures as XPM files beside this script.

Run it again after changing a shape; the XPM files are committed, the build does not run it.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE, BLACK, RED = ".", "#", "r"
COLOURS = {WHITE: "#FFFFFF", BLACK: "#000000", RED: "#FF0000"}


def blank(width, height):
    return [[WHITE] * width for _ in range(height)]


def inside_ellipse(x, y, cx, cy, a, b):
    if a <= 0 or b <= 0:
        return False
    return ((x + 0.5 - cx) / a) ** 2 + ((y + 0.5 - cy) / b) ** 2 <= 1.0


def ring(width, height, thickness):
    grid = blank(width, height)
    cx, cy = width / 2, height / 2
    for y in range(height):
        for x in range(width):
            outer = inside_ellipse(x, y, cx, cy, width / 2, height / 2)
            inner = inside_ellipse(x, y, cx, cy, width / 2 - thickness, height / 2 - thickness)
            if outer and not inner:
                grid[y][x] = BLACK
    return grid


def frame(width, height, thickness):
    grid = blank(width, height)
    for y in range(height):
        for x in range(width):
            if x < thickness or y < thickness or x >= width - thickness or y >= height - thickness:
                grid[y][x] = BLACK
    return grid


def mark():
    width, height = 20, 21
    grid = blank(width, height)
    cx, cy = width / 2, height / 2
    for y in range(height):
        for x in range(width):
            if inside_ellipse(x, y, cx, cy, width / 2, height / 2):
                grid[y][x] = BLACK
            # 5 pixels across around the middle pixel (10, 10).
            if inside_ellipse(x, y, 10.5, 10.5, 2.7, 2.7):
                grid[y][x] = RED
    return grid


def write_xpm(name, grid):
    height, width = len(grid), len(grid[0])
    used = sorted({c for row in grid for c in row})
    lines = [f'"{width} {height} {len(used)} 1",']
    lines += [f'"{c} c {COLOURS[c]}",' for c in used]
    lines += [f'"{"".join(row)}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    ident = name.lower()
    text = "/* XPM */\nstatic const char *" + ident + "[] = {\n" + "\n".join(lines) + "\n};\n"
    with open(os.path.join(HERE, name + ".xpm"), "w", newline="\n") as f:
        f.write(text)


PICTURES = {
    "KVAD": frame(28, 29, 2),
    "CIRCLE": ring(28, 28, 2),
    "OVAL": ring(30, 20, 2),
    "MARK": mark(),
    "PEREXOD": frame(4, 45, 1),
}

if __name__ == "__main__":
    for picture_name, picture in PICTURES.items():
        write_xpm(picture_name, picture)
