#!/usr/bin/env python3
"""Captures of the whole tour on each lighting path, and how two sets of them differ: for
checking that a change leaves the pictures as they were (another build, another driver).

  scripts/compare-captures.py capture OUTDIR [--build DIR] [--paths a,b] [--size WxH] [--jobs N]
                                      [--keys K,K...] [--context KIND]
      every key K of the tour (or those listed), `ppltool capture --key K --time 2K`, as
      OUTDIR/PATH-kK.png (the default paths: every one the driver can do on the context
      asked for, compatibility by default; the default size: demo.ini's)
  scripts/compare-captures.py compare BEFORE AFTER [--tolerance T] [--share S]
      per path, the pictures of the same name in both folders: the share of pixels whose
      largest channel difference exceeds T (default 2 of 255), the largest difference, and
      whether every picture keeps that share under 1 - S (default S 0.9999, 99.99 %)

Reads the PNG files through ImageMagick's `convert` (Debian package imagemagick). Exit
status 1 when a compared picture misses the mark or lacks its counterpart.
"""

import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys


def key_count(tool, run_dir):
    text = subprocess.run([tool, "path", "info", os.path.join(run_dir, "path.pth")], check=True,
                          capture_output=True, text=True).stdout
    for word in text.split():
        if word.isdigit():
            return int(word)
    raise RuntimeError("no key count in: " + text)


def runnable_paths(tool, context):
    text = subprocess.run([tool, "gl-info", "--context", context], capture_output=True, text=True).stdout
    return [m.group(1) for m in re.finditer(r"^[ *] (\w+)\s+can run", text, re.M)]


def capture(args):
    tool = os.path.join(args.build, "tools", "ppltool")
    run_dir = os.path.join(args.build, "out", "run")
    os.makedirs(args.outdir, exist_ok=True)
    paths = args.paths.split(",") if args.paths else runnable_paths(tool, args.context)
    keys = [int(k) for k in args.keys.split(",")] if args.keys else range(key_count(tool, run_dir))
    jobs = []
    for path in paths:
        for k in keys:
            out = os.path.join(args.outdir, f"{path}-k{k:02d}.png")
            command = [tool, "capture", "--run-dir", run_dir, "--lighting", path, "--key", str(k),
                       "--time", str(2 * k), out]
            if args.context != "compatibility":
                command[2:2] = ["--context", args.context]
            if args.size:
                command[2:2] = ["--size", args.size]
            jobs.append(command)

    def run(command):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(" ".join(command) + ":\n" + done.stderr)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        list(pool.map(run, jobs))
    print(f"{len(jobs)} captures of {len(keys)} keys on {', '.join(paths)} in {args.outdir}")
    return 0


def rgb_of(png):
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True, capture_output=True,
                          text=True).stdout.split()
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def difference(a, b, tolerance):
    """(pixels beyond tolerance, largest channel difference, pixel count); None when the
    sizes differ."""
    wa, ha, pa = rgb_of(a)
    wb, hb, pb = rgb_of(b)
    if (wa, ha) != (wb, hb):
        return None
    stride = wa * 3
    beyond = largest = 0
    for row in range(ha):
        ra, rb = pa[row * stride:(row + 1) * stride], pb[row * stride:(row + 1) * stride]
        if ra == rb:
            continue
        for i in range(0, stride, 3):
            worst = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            if worst > largest:
                largest = worst
            if worst > tolerance:
                beyond += 1
    return beyond, largest, wa * ha


def compare(args):
    names = sorted(n for n in os.listdir(args.before) if n.endswith(".png"))
    per_path = collections.defaultdict(list)
    missing = [n for n in names if not os.path.exists(os.path.join(args.after, n))]
    if missing:
        print(f"{len(missing)} pictures missing in {args.after}, the first {missing[0]}")
    failed = bool(missing)
    for name in names:
        other = os.path.join(args.after, name)
        path = name.rsplit("-k", 1)[0]
        if name in missing:
            continue
        d = difference(os.path.join(args.before, name), other, args.tolerance)
        if d is None:
            print(f"{name}: the sizes differ")
            failed = True
            continue
        per_path[path].append((name, *d))
    limit = 1 - args.share
    print(f"| path | pictures | worst share beyond {args.tolerance}/255 | largest difference | all within |")
    print("|---|---|---|---|---|")
    for path, rows in sorted(per_path.items()):
        worst = max(rows, key=lambda r: r[1] / r[3])
        ok = all(r[1] / r[3] <= limit for r in rows)
        failed |= not ok
        print(f"| {path} | {len(rows)} | {100 * worst[1] / worst[3]:.4f} % ({worst[0]}) | "
              f"{max(r[2] for r in rows)} | {'yes' if ok else 'NO'} |")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("capture")
    c.add_argument("outdir")
    c.add_argument("--build", default="build-test")
    c.add_argument("--paths", default="")
    c.add_argument("--size", default="")
    c.add_argument("--jobs", type=int, default=3)
    c.add_argument("--keys", default="")
    c.add_argument("--context", default="compatibility", choices=["compatibility", "core", "es"])
    d = sub.add_parser("compare")
    d.add_argument("before")
    d.add_argument("after")
    d.add_argument("--tolerance", type=int, default=2)
    d.add_argument("--share", type=float, default=0.9999)
    args = parser.parse_args()
    return capture(args) if args.command == "capture" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
