#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are present: installs the missing
# ones when run as root, and names them otherwise.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git clang-format
  libgtest-dev libbenchmark-dev libncurses-dev
  clang libclang-rt-14-dev
  hyperfine strace time
  fusefat dosfstools
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bmpzarn needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "${missing[@]}" || { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; }
