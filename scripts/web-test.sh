#!/usr/bin/env bash
# Builds the web page (scripts/web.sh) and runs its tests in headless Chromium on both of its
# software rasterisers (ctest label web). Kept apart from scripts/test.sh: see the README.
#
#   bash scripts/web-test.sh [--content OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --no-serve "$@"
ctest --test-dir build-web -L web --output-on-failure --no-tests=error
