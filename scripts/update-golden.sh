#!/usr/bin/env bash
# Regenerates the golden pictures tests/golden/NAME.png from tests/golden/views.txt with
# `ppltool capture` of a build (default build/, which must be built; its out/run is the
# content). Run it only on purpose, when the picture is meant to change (new content, a
# deliberate change of the frame, another view), look at every picture it writes, and say
# in the commit why the pictures changed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/tools/ppltool
run=$build/out/run
if [ ! -x "$tool" ] || [ ! -f "$run/testbana2.t3d" ]; then
  echo "update-golden: no $tool or $run/testbana2.t3d: build $build first" >&2
  exit 1
fi

capture_all() {
  local name environment arguments
  while IFS='|' read -r name environment arguments; do
    case "$name" in '' | '#'*) continue ;; esac
    name=${name//[[:space:]]/}
    read -r environment <<< "$environment"  # trimmed; words of NAME=VALUE
    [ "$environment" = "-" ] && environment=
    # shellcheck disable=SC2086  # the arguments are words
    env $environment "$tool" capture --run-dir "$run" $arguments "tests/golden/$name.png"
  done < tests/golden/views.txt
}

# The tests capture on an X server; so do the references.
if [ -z "${DISPLAY:-}" ]; then
  export tool run
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c "$(declare -f capture_all); capture_all"
else
  capture_all
fi
