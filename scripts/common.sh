# Shared by scripts/demo.sh and scripts/test.sh: Debian packages and the build.

BUILD_PACKAGES="build-essential cmake pkg-config libsdl2-dev libasound2-dev libopenmpt-dev libpng-dev
  libjpeg62-turbo-dev zlib1g-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libsquish-dev libfreetype-dev fonts-dejavu-core"
TEST_PACKAGES="libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps
  imagemagick libstb-dev clang libclang-rt-14-dev glslang-tools apitrace"
# The web page: the compiler, and the browser its tests drive (recommends would bring a desktop).
WEB_PACKAGES_NO_RECOMMENDS="emscripten chromium"
# Only for the display-mode test; without recommends, so no desktop comes with them.
TEST_PACKAGES_NO_RECOMMENDS="xserver-xorg-core xserver-xorg-video-dummy"

# Installs the packages of the lists given that are not installed yet.
ensure_packages() {
  local missing=() no_recommends=() pkg
  for pkg in $1; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
  done
  for pkg in ${2:-}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || no_recommends+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && [ ${#no_recommends[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Not root, so not installing these Debian packages; install them first if the build fails:" >&2
    echo "  ${missing[*]} ${no_recommends[*]}" >&2
    return 0
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq "${missing[@]}"
  [ ${#no_recommends[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${no_recommends[@]}"
}

# build_project BUILD_DIR [CMAKE OPTIONS...]
build_project() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$(nproc)"
}
