#!/usr/bin/env bash
# Builds everything with warnings as errors (the web page too), fuzzes every file reader for a
# short while and runs the whole test suite, the page's tests in headless Chromium included.
# Works without a terminal or a display: it starts its own X server (Xvfb) when DISPLAY is
# not set.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
ensure_packages "$BUILD_PACKAGES $TEST_PACKAGES" "$TEST_PACKAGES_NO_RECOMMENDS"
build_project build-test -DPPL_WERROR=ON -DPPL_BUILD_TESTS=ON
bash fuzz/run-smoke.sh
# The web page from the same generated content, for its tests in the browser (label web).
bash scripts/web.sh --no-serve --content build-test/out

jobs=$(nproc)
run_ctest() {
  ctest --test-dir build-test --output-on-failure --no-tests=error -j "$jobs" "$@" &&
    ctest --test-dir build-web -L web --output-on-failure --no-tests=error
}
if [ -z "${DISPLAY:-}" ]; then
  # The GL tests share one virtual display; end-to-end tests start servers of their own.
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c "$(declare -f run_ctest); jobs=$jobs; run_ctest"
else
  run_ctest
fi

