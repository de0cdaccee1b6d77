#!/usr/bin/env bash
# Checks both ways to install for real: `cmake --install` into a scratch prefix, and the Debian
# package unpacked into a scratch root (`dpkg-deb -x`). Each installed program must convert a
# copy of the samples into the same font files as the build's own program; the manual pages
# must lint clean; the package's control fields must name what the programs really need; the
# browser page (built first, build-web/) must be installed as it was built.
#   scripts/check-install.sh          builds the programs preset (build-programs/) and checks it
#   scripts/check-install.sh BUILD    checks the build folder BUILD (brought up to date, given
#                                     the page to install), e.g. build/ once the default preset
#                                     is built
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-programs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

echo "-- building the browser page (build-web/)"
scripts/build.sh web >/dev/null
web_page=$PWD/build-web/bmpzarn.html
if [ $# -eq 0 ]; then
  echo "-- configuring the programs (build-programs/)"
  cmake --preset programs --log-level=WARNING -DZARN_WEB_PAGE="$web_page" >/dev/null
fi
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build folder"
cmake -DZARN_WEB_PAGE="$web_page" "$build" >/dev/null
echo "-- building the programs ($build/)"
cmake --build "$build" -j "${ZARN_JOBS:-$(nproc)}" >/dev/null
version=$("$build/bmpzarn" --version)
version=${version#bmpzarn }

echo "-- linting the manual pages"
for page in man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# Converts a fresh copy of the samples with the program $1 in the directory $2.
convert_samples() {
  mkdir -p "$2"
  cp examples/icons/*.bmp "$2"/
  local status=0
  (cd "$2" && "$1" </dev/null >"$2.out" 2>"$2.account") || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status"
  grep -q -- '--Done--' "$2.out" || fail "$1 did not end with --Done--"
}

convert_samples "$(realpath "$build")/bmpzarn" "$work/reference"

# The installed tree under $1 holds exactly the programs, their manual pages and the page, and
# converts.
check_tree() {
  local files
  files=$(cd "$1" && find . -type f -o -type l | sort)
  [ "$files" = $'./bin/bmpzarn\n./bin/zarnfont\n./share/bmpzarn/bmpzarn.html\n./share/man/man1/bmpzarn.1.gz\n./share/man/man1/zarnfont.1.gz' ] ||
    fail "$1 holds other files than expected: $files"
  cmp -s "$1/share/bmpzarn/bmpzarn.html" "$web_page" || fail "$1 holds another bmpzarn.html than built"
  for program in bmpzarn zarnfont; do
    [ "$("$1/bin/$program" --version)" = "$program $version" ] || fail "$1/bin/$program --version"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1/share/man/man1/$program.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "installed manual page $program.1: $warnings"
  done
  convert_samples "$1/bin/bmpzarn" "$2"
  for font in ZarnBig.fnt ZarnSmal.fnt; do
    cmp -s "$2/$font" "$work/reference/$font" || fail "$1/bin/bmpzarn wrote a different $font"
  done
  "$1/bin/zarnfont" info "$2/ZarnBig.fnt" "$2/ZarnSmal.fnt" >/dev/null ||
    fail "$1/bin/zarnfont info cannot read the fonts it was installed with"
}

echo "-- cmake --install into a scratch prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" "$work/from-prefix"

echo "-- cpack -G DEB, unpacked into a scratch root"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  fail "cpack failed: $(cat "$work/cpack.log")"
architecture=$(dpkg --print-architecture)
deb=$work/package/bmpzarn_${version}_${architecture}.deb
[ -f "$deb" ] || fail "no package $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = bmpzarn ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# libstdc++, libgcc and terminfo are linked in: the C library is the one dependency, and the
# version it asks for must be one this system (Debian 12) has.
depends=$(field Depends)
[[ "$depends" =~ ^libc6\ \(\>=\ ([0-9.]+)\)$ ]] || fail "Depends: $depends"
dpkg --compare-versions "$(dpkg-query -W -f='${Version}' libc6)" ge "${BASH_REMATCH[1]}" ||
  fail "Depends: $depends is newer than this system's C library"
dpkg-deb -x "$deb" "$work/root"
[ -d "$work/root/usr" ] || fail "the package installs outside /usr"
check_tree "$work/root/usr" "$work/from-package"
echo "-- installed and packaged programs convert the samples; package $(basename "$deb"): Depends: $depends"
