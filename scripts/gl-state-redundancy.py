#!/usr/bin/env python3
"""Counts the GL state calls of a trace's frames that change nothing.

Reads the text of `apitrace dump --arg-names=no --color=never TRACE` (a file, or - for
standard input), replays the state calls from the first call on, starting from GL's defaults,
and reports per frame (frames end at glXSwapBuffers):

  calls      every call of the frame
  state      the state calls replayed (below)
  redundant  state calls that set what was already set, by function
  undone     a state set and set back before anything used it (a draw, glClear, a texture
             upload or read): both calls were for nothing; counted once, at the call that
             sets it back. The active unit is a selector and never counts as undone.

Replayed: glEnable / glDisable (texture targets per unit), glBindTexture (per unit and
target), glTexEnvi / glTexEnvf (per unit and name), glActiveTextureARB, glBlendFunc,
glBindFragmentShaderATI, glDepthMask, glDepthFunc and the current colour (glColor3f,
glColor3fv, glColor4f, glColor4fv: alpha 1 for the three-component forms).

  python3 scripts/gl-state-redundancy.py t.dump            # every frame
  python3 scripts/gl-state-redundancy.py t.dump --frame 2  # one frame, with examples

--draw-states FILE writes the replayed state at every glBegin and glClear of the chosen frames,
one line each: two traces of the same frames whose files are equal drew everything under the
same state, whatever calls they took to get there.
"""

import argparse
import collections
import re
import sys

CALL = re.compile(r"^(\d+) (\w+)\((.*)\)")
TEXTURE_TARGETS = {"GL_TEXTURE_1D", "GL_TEXTURE_2D", "GL_TEXTURE_3D", "GL_TEXTURE_CUBE_MAP"}
DRAWS = {"glBegin", "glClear", "glDrawArrays", "glDrawElements", "glCallList", "glReadPixels"}
USES = re.compile(r"^gl(Tex(Sub)?Image|TexParameter|CompressedTex|GetTex|CopyTex)")


def arguments(text):
    """Top-level comma-separated arguments; braces keep their commas."""
    out, depth, current = [], 0, ""
    for ch in text:
        if ch in "{[":
            depth += 1
        elif ch in "}]":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        out.append(current.strip())
    return out


def numbers(text):
    return tuple(float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?", text))


class Replay:
    def __init__(self):
        self.unit = 0
        self.state = {
            ("blend func",): ("GL_ONE", "GL_ZERO"),
            ("depth mask",): "GL_TRUE",
            ("depth func",): "GL_LESS",
            ("colour",): (1.0, 1.0, 1.0, 1.0),
            ("active unit",): 0,
            ("fragment shader",): 0,
        }
        self.drawnSince = {}  # key -> whether something was drawn since it last changed
        self.before = {}      # key -> the value before its last change

    def key_value(self, name, args):
        """The state a call sets, as (key, value), or None for other calls."""
        if name in ("glEnable", "glDisable"):
            cap = args[0]
            key = ("enabled", cap, self.unit) if cap in TEXTURE_TARGETS else ("enabled", cap)
            return key, name == "glEnable"
        if name == "glBindTexture":
            return ("texture", self.unit, args[0]), args[1]
        if name in ("glTexEnvi", "glTexEnvf"):
            return ("texenv", self.unit, args[0], args[1]), args[2]
        if name in ("glActiveTextureARB", "glActiveTexture"):
            return ("active unit",), int(args[0].replace("GL_TEXTURE", "") or 0)
        if name == "glBlendFunc":
            return ("blend func",), (args[0], args[1])
        if name == "glBindFragmentShaderATI":
            return ("fragment shader",), int(args[0])
        if name == "glDepthMask":
            return ("depth mask",), args[0]
        if name == "glDepthFunc":
            return ("depth func",), args[0]
        if name in ("glColor3f", "glColor3fv", "glColor4f", "glColor4fv"):
            values = numbers(",".join(args))
            if len(values) == 3:
                values += (1.0,)
            return ("colour",), values
        return None

    def call(self, name, args):
        """Replays one call; returns 'redundant', 'undone', 'changed' or None (not state)."""
        if name in DRAWS or USES.match(name):
            for key in self.drawnSince:
                self.drawnSince[key] = True
            return None
        kv = self.key_value(name, args)
        if kv is None:
            return None
        key, value = kv
        old = self.state.get(key)
        if key == ("active unit",):
            self.unit = value
        if old == value:
            return "redundant"
        self.state[key] = value
        undone = (key != ("active unit",) and key in self.before and not self.drawnSince.get(key, True)
                  and self.before[key] == value)
        self.before[key] = old
        self.drawnSince[key] = False
        return "undone" if undone else "changed"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dump", help="text of apitrace dump --arg-names=no --color=never, or -")
    parser.add_argument("--frame", type=int, help="report this frame only (0 is the first), with examples")
    parser.add_argument("--draw-states", metavar="FILE", help="write the state at every draw of the frames")
    options = parser.parse_args()
    states = open(options.draw_states, "w") if options.draw_states else None
    source = sys.stdin if options.dump == "-" else open(options.dump)

    replay = Replay()
    frames = []
    frame = None

    def new_frame():
        return {"calls": 0, "state": 0, "redundant": collections.Counter(), "undone": collections.Counter(),
                "examples": []}

    frame = new_frame()
    for line in source:
        match = CALL.match(line)
        if not match:
            continue
        number, name, rest = match.groups()
        frame["calls"] += 1
        wanted = options.frame is None or options.frame == len(frames)
        if states and wanted and name in ("glBegin", "glClear"):
            states.write(f"frame {len(frames)} {name}({rest}) " + repr(sorted(replay.state.items())) + "\n")
        verdict = replay.call(name, arguments(rest))
        if verdict:
            frame["state"] += 1
        if verdict in ("redundant", "undone"):
            frame[verdict][name] += 1
            if len(frame["examples"]) < 12:
                frame["examples"].append(f"{verdict:9} {number} {name}({rest})")
        if name.endswith("SwapBuffers"):
            frames.append(frame)
            frame = new_frame()

    chosen = range(len(frames)) if options.frame is None else [options.frame]
    for i in chosen:
        f = frames[i]
        redundant = sum(f["redundant"].values())
        undone = sum(f["undone"].values())
        print(f"frame {i}: {f['calls']} calls, {f['state']} state calls, {redundant} redundant, "
              f"{undone} undone before a draw")
        for kind in ("redundant", "undone"):
            for name, count in f[kind].most_common():
                print(f"  {kind:9} {name:26} {count}")
        if options.frame is not None:
            print("first examples:")
            for example in f["examples"]:
                print("  " + example)
    return 0


if __name__ == "__main__":
    sys.exit(main())
