#!/usr/bin/env python3
"""Whether a GLSL path draws a whole run without the fixed-function stages: traces
`ppltool timedemo` on each path with apitrace (the load included: window, textures, set-up,
the unshown first frame, every frame), and counts the calls of immediate mode and the
fixed-function stages in it. Exit status 1 when any is there.

usage: scripts/trace-fixed-function.py [--build DIR] [--paths glsl,glsl_full] [--frames N]
                                       [--size WxH] [--keep DIR]

The calls looked for: glBegin, glVertex*, glTexCoord*, glMultiTexCoord*, glColor*, glNormal*,
glMatrixMode, glLoadMatrix*, glLoadIdentity, glPushMatrix, glPopMatrix, glOrtho, glTexEnv*,
glAlphaFunc, glPushAttrib, glVertexPointer, glTexCoordPointer, glEnableClientState, and
glEnable / glDisable of a texture target (tests/tools/glsl_trace_e2e_test.cpp checks the
same list). Needs apitrace (Debian package apitrace) and a display (run it under
`xvfb-run -a` when there is none).
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

FORBIDDEN = re.compile(
    r"^(glBegin|glVertex[234][dfis]v?|glTexCoord[1234][dfis]v?|glMultiTexCoord[1234][dfis]v?(ARB)?|"
    r"glColor[34]u?[bdfis]v?|glNormal3[bdfis]v?|glMatrixMode|glLoadMatrix[df]|glLoadIdentity|glPushMatrix|"
    r"glPopMatrix|glOrtho|glTexEnv[fi]v?|glAlphaFunc|glPushAttrib|glVertexPointer|glTexCoordPointer|"
    r"glEnableClientState)\(")
TEXTURE_TARGET = re.compile(r"^gl(Enable|Disable)\((GL_TEXTURE_(1D|2D|3D|CUBE_MAP|RECTANGLE)(_ARB|_EXT)?|GL_TEXTURE_GEN_[STRQ])\)")


def forbidden_calls(dump_lines):
    found = collections.Counter()
    for line in dump_lines:
        m = FORBIDDEN.match(line) or TEXTURE_TARGET.match(line)
        if m:
            found[line.split("(")[0] if FORBIDDEN.match(line) else line.strip()] += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build-test")
    parser.add_argument("--paths", default="glsl,glsl_full")
    parser.add_argument("--frames", type=int, default=1000)
    parser.add_argument("--size", default="320x240")
    parser.add_argument("--keep", help="leave the traces in this folder")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "ppltool")
    run_dir = os.path.join(args.build, "out", "run")
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep or scratch
        os.makedirs(folder, exist_ok=True)
        for path in args.paths.split(","):
            trace = os.path.join(folder, f"{path}.trace")
            if os.path.exists(trace):
                os.remove(trace)
            run = subprocess.run(["apitrace", "trace", "--api", "gl", "-o", trace, tool, "timedemo", "--run-dir",
                                  run_dir, "--frames", str(args.frames), "--size", args.size, "--lighting", path],
                                 capture_output=True, text=True)
            if run.returncode != 0 or not os.path.exists(trace):
                sys.exit(f"the traced timedemo on {path} failed ({run.returncode}):\n{run.stderr}")
            dump = subprocess.Popen(["apitrace", "dump", "--arg-names=no", "--call-nos=no", "--color=never", trace],
                                    stdout=subprocess.PIPE, text=True)
            calls = 0
            found = collections.Counter()
            for line in dump.stdout:
                if line.startswith("gl"):
                    calls += 1
                    found.update(forbidden_calls([line]))
            dump.wait()
            print(f"{path}: {args.frames} frames, {calls} calls traced, "
                  f"{sum(found.values())} of immediate mode or the fixed-function stages")
            for name, count in found.most_common():
                print(f"  {count:8d}  {name}")
            failed = failed or bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
