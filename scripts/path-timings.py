#!/usr/bin/env python3
"""Frame times and start-up of the lighting paths, from `ppltool timedemo`, in rounds that
take the paths in turn (so that a busy machine weighs on every path alike).

Per path: the median and the worst frame of each 1000-frame run (warm shader cache: a
first run of each path fills it), the average frame rate, and the start-up to the end of
the first frame with a cold cache (`timedemo --frames 1` under MESA_SHADER_CACHE_DISABLE,
from exec to exit: window, load, one frame, teardown). Prints the median over the rounds
of each figure, and each path's frame rate over the last path's. Several builds (--build
A,B) are played in the same rounds, for comparing two versions on a busy machine.

A path may name its shadows after a colon (glsl_full:soft, glsl_full:off: timedemo's
--shadows); without one it takes demo.ini's.

usage: scripts/path-timings.py [--build DIR[,DIR...]] [--rounds N] [--frames N] [--size WxH]
                               [--threads N] [--paths a,b:MODE,...] [--no-start-up]
Needs a display at least as large as the size (run it under
`xvfb-run -a -s "-screen 0 1280x1024x24"` when there is none).
"""

import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timedemo(tool, run_dir, path, frames, size, env, csv_file=None):
    lighting, _, shadows = path.partition(":")
    command = [tool, "timedemo", "--run-dir", run_dir, "--frames", str(frames), "--size", size,
               "--lighting", lighting] + (["--shadows", shadows] if shadows else [])
    if csv_file:
        command += ["--csv", csv_file]
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return seconds


def frame_times(csv_file):
    with open(csv_file, newline="") as f:
        return [float(row["frame_ms"]) for row in csv.DictReader(f)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build-test")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=1000)
    parser.add_argument("--size", default="1024x768")
    parser.add_argument("--threads", default="4", help="LP_NUM_THREADS")
    parser.add_argument("--paths", default="glsl,glsl_full:off,glsl_full:soft,texture_env",
                        help="the last is the one the frame rates are divided by")
    parser.add_argument("--no-start-up", action="store_true", help="leave out the cold start-up runs")
    args = parser.parse_args()

    builds = args.build.split(",")
    paths = args.paths.split(",")
    env = dict(os.environ, LP_NUM_THREADS=args.threads)
    cold = dict(env, MESA_SHADER_CACHE_DISABLE="true")
    runs = [(b, p) for p in paths for b in builds]
    figures = {r: {"median": [], "worst": [], "fps": [], "first": [], "startup": []} for r in runs}
    with tempfile.TemporaryDirectory() as scratch:
        csv_file = os.path.join(scratch, "frames.csv")
        for b, p in runs:  # fills the shader cache
            timedemo(os.path.join(b, "tools", "ppltool"), os.path.join(b, "out", "run"), p, 2, args.size, env)
        for _ in range(args.rounds):
            for b, p in runs:
                tool, run_dir = os.path.join(b, "tools", "ppltool"), os.path.join(b, "out", "run")
                if not args.no_start_up:
                    figures[(b, p)]["startup"].append(timedemo(tool, run_dir, p, 1, args.size, cold))
                timedemo(tool, run_dir, p, args.frames, args.size, env, csv_file)
                ms = frame_times(csv_file)
                figures[(b, p)]["median"].append(statistics.median(ms))
                figures[(b, p)]["worst"].append(max(ms))
                figures[(b, p)]["first"].append(ms[0])
                figures[(b, p)]["fps"].append(1000.0 * len(ms) / sum(ms))
    print(f"{args.size}, {args.frames} frames, LP_NUM_THREADS={args.threads}, medians of {args.rounds} rounds")
    print(f"{'path':<16} {'median ms':>9} {'worst ms':>9} {'worst/med':>9} {'frame 0':>8} {'fps':>8} "
          f"{'/' + paths[-1]:>13} {'cold start s':>12}  build")
    for b, p in runs:
        f = {k: statistics.median(v) if v else float("nan") for k, v in figures[(b, p)].items()}
        base = statistics.median(figures[(b, paths[-1])]["fps"])
        print(f"{p:<16} {f['median']:9.2f} {f['worst']:9.2f} {f['worst'] / f['median']:9.2f} {f['first']:8.2f} "
              f"{f['fps']:8.2f} {f['fps'] / base:13.3f} {f['startup']:12.3f}  {b}")
    print("rounds:", {f"{p}@{b}": {k: [round(x, 2) for x in v] for k, v in figures[(b, p)].items()}
                      for b, p in runs})


if __name__ == "__main__":
    main()
