#!/usr/bin/env bash
# Builds the demo's web page into build-web/page and serves it on 127.0.0.1, printing its
# address on a line of its own. Installs what it needs from Debian (when run as root;
# otherwise it names the packages): emscripten, Chromium for the tests, and the desktop
# build's packages, whose ppltool generates the content the page preloads. The C libraries
# are built with emcc from Debian's sources into build-web/deps once (scripts/web-deps.sh);
# the tests' npm packages (web/package-lock.json) go into build-web/npm.
#
#   bash scripts/web.sh [--no-serve] [--content OUT_DIR]
#
# --content takes the content of a desktop build already made (its out/ folder, as
# build-test/out); without it the desktop build in build/ makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

serve=1
content=
while [ $# -gt 0 ]; do
  case $1 in
    --no-serve) serve=0 ;;
    --content) content=$2; shift ;;
    *) echo "usage: bash scripts/web.sh [--no-serve] [--content OUT_DIR]" >&2; exit 2 ;;
  esac
  shift
done

packages=$BUILD_PACKAGES
# A node of another origin may be installed already; Debian's npm would clash with it.
command -v npm >/dev/null 2>&1 || packages="$packages npm"
ensure_packages "$packages dpkg-dev" "$WEB_PACKAGES_NO_RECOMMENDS"

# emcc's optimiser needs Debian's node modules, which another node on the path does not look in.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

if [ -z "$content" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPPL_BUILD_TESTS=OFF
  cmake --build build -j "$(nproc)" --target ppl_assets
  content=build/out
fi
[ -f "$content/run/demo.ini" ] || { echo "no generated content in $content (run/demo.ini)" >&2; exit 1; }

bash scripts/web-deps.sh build-web/deps

# The tests' packages, again only when the lock file changed.
npm_dir=build-web/npm
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/playwright-core" ]; then
  mkdir -p "$npm_dir"
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi

# The tests compare the page's still frames with the ppltool of the build that made the content.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPPL_WERROR=ON \
  -DPPL_WEB_DEPS="$PWD/build-web/deps/prefix" -DPPL_WEB_CONTENT="$(realpath "$content")" \
  -DPPL_WEB_TOOL="$(realpath -m "$content/../tools/ppltool")"
cmake --build build-web -j "$(nproc)"

[ "$serve" -eq 1 ] || exit 0
echo "Serving build-web/page (Control+C stops it):"
exec node web/tests/serve.mjs build-web/page
