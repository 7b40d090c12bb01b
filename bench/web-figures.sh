#!/usr/bin/env bash
# The page's figures (not tests): bytes and time to its first frame on both browser
# rasterisers, and its frame rate on the tour against ppltool timedemo's on the same
# rasteriser (llvmpipe) with the same raster threads, in the same run. Builds the test build
# and the page first when they are missing (scripts/test.sh makes both).
#
#   bash bench/web-figures.sh [LP_NUM_THREADS]   (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
export LP_NUM_THREADS=${1:-${LP_NUM_THREADS:-2}}
[ -x build-test/tools/ppltool ] || { echo "no build-test/tools/ppltool: run bash scripts/test.sh first" >&2; exit 1; }
[ -f build-web/page/ppldemo.wasm ] || bash scripts/web.sh --no-serve --content build-test/out
run() {
  PPL_WEB_PAGE=build-web/page PPL_WEB_NODE_MODULES=build-web/npm/node_modules \
    PPL_WEB_TOOL=build-test/tools/ppltool PPL_WEB_CONTENT="$PWD/build-test/out" node web/tests/figures.mjs
}
# The desktop's timedemo needs a display (or SDL's offscreen driver, which is another path).
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c "$(declare -f run); run"
else
  run
fi
