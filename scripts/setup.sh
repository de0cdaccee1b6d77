#!/usr/bin/env bash
# Makes sure the Debian packages a job needs are present: installs the missing ones when run as
# root, and names them otherwise.
#   scripts/setup.sh programs   what building the programs needs
#   scripts/setup.sh tests      that, and what the tests, benchmarks, fuzzing and packaging need
#                               (the default)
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
  python3-pil  # Pillow, another, and the benchmark's pixel comparison; prepare's tests
)

job=${1:-tests}
case "$job" in
  programs) packages=("${program_packages[@]}") ;;
  tests) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [programs | tests]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bmpzarn's $job need these Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "${missing[@]}" || { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; }
