#!/usr/bin/env bash
# scripts/web-deps.sh DEPS_DIR: the C libraries the page links (zlib, libpng, libjpeg-turbo,
# libopenmpt), built with emcc from Debian's own source packages into DEPS_DIR/prefix.
# emscripten's "ports" would download them at build time instead, which fails offline.
#
# The source lines come from an apt configuration of this folder's own (the machine's deb
# lines turned into deb-src lines, its own lists and cache), so the machine's lists are never
# touched. Each library is built once: its stamp names the source version, and a later build
# finds it and asks apt nothing.
set -euo pipefail
shopt -s inherit_errexit
deps=$(realpath -m "$1")
prefix=$deps/prefix
jobs=${PPL_JOBS:-$(nproc)}
libraries="zlib libpng1.6 libjpeg-turbo libopenmpt"

built() { [ -f "$deps/stamps/$1" ]; }
all_built() {
  local lib
  for lib in $libraries; do built "$lib" || return 1; done
}
all_built && exit 0

# apt with the machine's archives as source lines, in a state of our own.
apt_dir=$deps/apt
apt_src() {  # apt-get or apt-cache, then its arguments
  local tool=$1
  shift
  "$tool" -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}
setup_apt() {
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/parts/$(basename "$file")"
  done
  apt_src apt-get update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
}

# fetch SOURCE_PACKAGE: unpacks it into $deps/src/SOURCE_PACKAGE-VERSION and prints that folder.
fetch() {
  local version folder
  version=$(apt_src apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  [ -n "$version" ] || { echo "no source package $1 in the machine's archives" >&2; exit 1; }
  folder=$deps/src/$1-${version#*:}  # no epoch: make cannot have a colon in a path
  if [ ! -d "$folder" ]; then
    mkdir -p "$deps/src/download-$1"
    (cd "$deps/src/download-$1" && apt_src apt-get source --download-only "$1=$version" >/dev/null 2>&1) ||
      { echo "cannot download the source of $1 $version" >&2; exit 1; }
    dpkg-source --no-check -x "$deps/src/download-$1"/*.dsc "$folder" >/dev/null
  fi
  echo "$folder"
}

cmake_static() {  # SOURCE_FOLDER BUILD_FOLDER [CMAKE OPTIONS...]
  local source=$1 build=$2
  shift 2
  emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-O2" "$@" >"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

build_zlib() {
  local source
  source=$(fetch zlib)
  (cd "$source" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) >"$deps/zlib.log" 2>&1 ||
    { tail -30 "$deps/zlib.log" >&2; exit 1; }
  basename "$source"
}

build_libpng() {
  local source
  source=$(fetch libpng1.6)
  cmake_static "$source" "$deps/build-libpng" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  basename "$source"
}

build_libjpeg() {
  local source
  source=$(fetch libjpeg-turbo)
  # The configure checks cannot run wasm programs, so the sizes they would measure are given.
  cmake_static "$source" "$deps/build-libjpeg" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DSIZE_T=4 -DUNSIGNED_LONG=4
  basename "$source"
}

build_libopenmpt() {
  local source
  source=$(fetch libopenmpt)
  # Modules only: no decoders for samples in other formats, no command-line player.
  (cd "$source" && emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-none \
    --enable-static --disable-shared --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-portaudio \
    --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac --without-sdl2 \
    CXXFLAGS="-O2 -fexceptions" CFLAGS=-O2 &&
    emmake make -j "$jobs" && emmake make install) >"$deps/libopenmpt.log" 2>&1 ||
    { tail -30 "$deps/libopenmpt.log" >&2; exit 1; }
  basename "$source"
}

setup_apt
mkdir -p "$deps/stamps" "$deps/src"
for lib in $libraries; do
  built "$lib" && continue
  start=$SECONDS
  case $lib in
    zlib) version=$(build_zlib) ;;
    libpng1.6) version=$(build_libpng) ;;
    libjpeg-turbo) version=$(build_libjpeg) ;;
    libopenmpt) version=$(build_libopenmpt) ;;
  esac
  echo "$version" >"$deps/stamps/$lib"
  echo "built $version with emcc in $((SECONDS - start)) s"
done
