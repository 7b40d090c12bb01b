#!/usr/bin/env python3
"""How much of the tour the lights show: every key of the camera tour captured at its own
tour time (key k at 2k seconds) with `ppltool capture --size 320x240`, on the fragment-shader
program path, on the texture-environment path and on glsl_full with soft shadows and without
any, with the shipped settings otherwise.

A pixel is lit when its brightest channel is above 40 of 255; a key's brightness is the mean
of its pixels' channels. Prints, per path, the median lit share, the least-lit key, the keys
under 5 % lit and the median brightness as a Markdown table; --keys adds every key's figures.

usage: scripts/tour-light-table.py [--build DIR] [--keys]   (needs a display: run it under
xvfb-run when there is none)
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

PATHS = [  # name, --lighting, --shadows (None: demo.ini's)
    ("fragment-shader program", "fragment_shader", None),
    ("texture environment", "texture_env", None),
    ("glsl_full, soft shadows", "glsl_full", "soft"),
    ("glsl_full, no shadows", "glsl_full", "off"),
]
LIT_ABOVE = 40


def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG, as bytes, row after row."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 2 or interlace != 0:
                raise ValueError(path + ": not a plain 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                corner = previous[x - 3] if x >= 3 else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + pred) & 255
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, bytes(out)


def key_figures(path):
    width, height, rgb = read_png_rgb(path)
    pixels = width * height
    lit = sum(1 for i in range(0, len(rgb), 3) if max(rgb[i], rgb[i + 1], rgb[i + 2]) > LIT_ABOVE)
    return 100.0 * lit / pixels, sum(rgb) / len(rgb)


def key_count(tool, run_dir):
    text = subprocess.run([tool, "path", "info", os.path.join(run_dir, "path.pth")], check=True,
                          capture_output=True, text=True).stdout
    for word in text.split():
        if word.isdigit():
            return int(word)
    raise RuntimeError("no key count in: " + text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="build directory (default build)")
    parser.add_argument("--keys", action="store_true", help="print every key's figures too")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "ppltool")
    run_dir = os.path.join(args.build, "out", "run")
    keys = key_count(tool, run_dir)
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, lighting, shadows in PATHS:
            figures = []
            for k in range(keys):
                out = os.path.join(scratch, "key.png")
                subprocess.run([tool, "capture", "--run-dir", run_dir, "--lighting", lighting, "--key", str(k),
                                "--time", str(2 * k), "--size", "320x240", out] +
                               (["--shadows", shadows] if shadows else []), check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                figures.append(key_figures(out))
            if args.keys:
                print(name + ": " + ", ".join("%d: %.1f %% %.1f" % (k, f[0], f[1]) for k, f in enumerate(figures)))
            lit = [f[0] for f in figures]
            least = min(range(keys), key=lambda k: lit[k])
            rows.append("| %s | %.1f %% | %.1f %% (key %d) | %d of %d | %.1f |" % (
                name, statistics.median(lit), lit[least], least, sum(1 for v in lit if v < 5), keys,
                statistics.median(f[1] for f in figures)))
    print("| path | median lit share | least-lit key | keys under 5 % lit | median brightness (0-255) |")
    print("|---|---|---|---|---|")
    for row in rows:
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
