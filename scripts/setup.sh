#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are present: installs the missing ones when run as
# root, and names them otherwise.
#   scripts/setup.sh programs   what building the programs needs
#   scripts/setup.sh web        that, and what building the browser page and its test need
#   scripts/setup.sh tests      all of that, and what the tests, benchmarks, fuzzing and
#                               packaging need (the default)
set -euo pipefail

# Building the programs. One package a line, so that adding one is one line.
program_packages=(
  cmake
  ninja-build
  g++
  pkg-config
  libncurses-dev  # terminfo, linked in statically
  libpng-dev      # zarnfont's PNG export
  libstb-dev      # zarnfont prepare's picture decoder (one header, the same on every host)
)

# The tests, benchmarks, fuzzing, formatting and the install and package checks, on top of the
# packages above.
test_packages=(
  make
  git
  clang-format
  libgtest-dev
  libbenchmark-dev
  clang
  libclang-rt-14-dev
  lld  # the sanitizer build's linker: its programs link in a third of the time
  hyperfine
  strace
  time
  valgrind  # callgrind: the terminal benchmark's instruction counts
  dpkg-dev  # dpkg-shlibdeps: the package's dependencies
  man-db    # man --warnings: the manual pages' lint
  fusefat     # a FAT volume through FUSE, for the save tests
  dosfstools  # mkfs.fat for that volume
  exfat-fuse  # an exFAT volume through FUSE, for the save tests (no no-replace rename, no links)
  exfatprogs  # mkfs.exfat for that volume
  acl    # setfacl and getfacl: the save keeps a file's ACL
  attr   # setfattr and getfattr: and its extended attributes
  rsync  # a copy in flight beside the save, whose hidden file the sweep must leave alone
  g++-mingw-w64-x86-64-posix  # the Windows programs, cross-built
  mingw-w64-x86-64-dev        # their Windows headers and import libraries
  wine64   # the Windows programs' tests run under Wine
  wine     # its wine and wineboot commands
  python3  # those tests' console cases (a pseudo-terminal) and the PNG pixels
  netpbm       # pnmtopng, a peer in the PNG export benchmark; zarnfont prepare's tests
  imagemagick  # convert, another; prepare's encoders' files, README recipes and benchmark
  python3-pil  # Pillow, another, and the benchmark's pixel comparison; prepare's tests; the PNG pixels
)

# The browser page (scripts/build.sh web), on top of the packages for the programs.
web_packages=(
  emscripten  # the core compiled to WebAssembly
  esbuild     # the page's scripts and style minified, for its size
)

# The browser page's test, on top of the packages above (the native programs it is held
# against): real browsers, driven from node (node and npm are taken from the machine, whichever
# build they are; the npm packages come from package-lock.json, below).
web_test_packages=(
  chromium     # the browser the page's test drives, headless
  firefox-esr  # the other one, through the same driver
  python3      # the native run's pseudo-terminal (scripts/pty-run.py)
  imagemagick  # pictures for the page's prepare, as a user's tools make them
  python3-pil  # and more of them; the PNG sheet's pixels (scripts/png-pixels.py)
)

job=${1:-tests}
case "$job" in
  programs) packages=("${program_packages[@]}") ;;
  web) packages=("${program_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}") ;;
  tests) packages=("${program_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [programs | web | tests]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bmpzarn's $job need these Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "${missing[@]}" || { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; }
fi

# The page's npm packages, exactly as the lockfile pins them: installed afresh when node_modules
# is missing or was installed from another lockfile.
if [ "$job" != programs ]; then
  installed=node_modules/.installed-package-lock.json
  if ! cmp -s package-lock.json "$installed"; then
    if ! command -v npm >/dev/null; then
      echo "bmpzarn's $job need node and npm (node 18 or later) on the PATH" >&2
      exit 1
    fi
    echo "installing the npm packages of package-lock.json"
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$installed"
  fi
fi
