#!/usr/bin/env bash
# Cross-builds the Windows programs and runs them under Wine, each case beside the Linux build
# (build/) on a copy of the same inputs: the exit status, the exact bytes of standard output and
# error, the directory's names afterwards (no temporary file left) and every file in it (font
# files, extracted icons) must be equal; a PNG must show the same pixels, as the two hosts'
# encoders may compress them differently.
# The piped cases come first; then a few at a console, where Wine's console on a pseudo-terminal
# stands in for the Windows one and a pseudo-terminal for the Linux terminal.
#
# A case is one line: `compare NAME PROGRAM SETUP INPUT [ARGUMENT...]`, where SETUP is a function
# that fills the current directory and INPUT the bytes given on standard input (at a console,
# the keys typed). Another program joins by adding its name to `programs` and its cases below.
# A case whose output names paths the program joined sets `joined_paths=yes`: Windows joins
# them with '\', so its standard output and error are compared with '\' read as '/'. A case
# that must end with a given status, whatever the Linux build does, sets `expect_status=N`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# What the cases try is the programs' behaviour, not their speed: they run the windows preset's
# programs built at -O1 (the windows-tests preset), which compile in half the time.
windows_build=build-windows-tests
# Debian's own python3 (setup.sh's), called by its path: it starts in a tenth of the time of a
# python3 that a version manager's shim on PATH stands for, and each case calls it twice.
python=/usr/bin/python3

programs=(bmpzarn zarnfont)

export WINEPREFIX=$root/scratch/wine-prefix
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
# A new prefix is made while the programs build.
prefix_made=
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  (
    wineboot --init </dev/null >/dev/null 2>&1
    wineserver --wait # the prefix is complete once its server has saved it and gone
  ) &
  prefix_made=$!
fi

echo "== windows build"
scripts/build.sh windows-tests >/dev/null
for program in "${programs[@]}"; do
  exe=$windows_build/$program.exe
  # Statically linked: nothing but the DLLs every Windows has.
  extra=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|msvcrt|user32|advapi32|bcrypt|ws2_32|shell32|ole32)\.dll$' || true)
  if [ -n "$extra" ]; then
    echo "FAIL: $exe needs DLLs that Windows does not have: $extra" >&2
    exit 1
  fi
done
# The COM library is loaded by the PNG export itself: linked, it would be loaded by every command.
if x86_64-w64-mingw32-objdump -p "$windows_build/zarnfont.exe" | grep -i 'DLL Name: ole32' >/dev/null; then
  echo "FAIL: zarnfont.exe loads ole32.dll at start-up; only its export needs it" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  [ -x "build/$program" ] || scripts/build.sh default >/dev/null
done

scratch=$root/scratch/windows-tests
mkdir -p "$scratch"
rm -rf "$scratch/pictures" "$scratch/pictures.new"
[ -z "$prefix_made" ] || wait "$prefix_made"
# The Wine server and Wine's own services of this prefix stay up between the cases, and are
# ended with the script.
trap 'wineserver --kill 2>/dev/null || true' EXIT

samples=$root/examples/icons
good_icons=(checkers circle cross diamond smile square stripes triangle)

no_icons() { echo "not an icon" >notes.txt; mkdir folder.bmp; }
one_icon() { cp "$samples/smile.bmp" .; }
icons() { # the first $1 icons, the samples over again under new names
  local k
  for ((k = 0; k < $1; k++)); do
    cp "$samples/${good_icons[k % ${#good_icons[@]}]}.bmp" "icon$k.bmp"
  done
}
twelve_icons() { icons 12; }
thirteen_icons() { icons 13; }
refused_between() {
  cp "$samples/circle.bmp" a.bmp
  cp "$samples/sixteen-colours.bmp" b.bmp
  cp "$samples/cross.bmp" c.bmp
}
alias_names() {
  cp "$samples/circle.bmp" "my favourite icon.bmp"
  cp "$samples/cross.bmp" "my favourite other.bmp"
  cp "$samples/smile.bmp" "a+b,c;d.bmp"
  cp "$samples/square.bmp" "x.y.z.bmp"
  cp "$samples/stripes.bmp" "Mixed.Bmp"
  cp "$samples/diamond.bmp" "grün.bmp"
  cp "$samples/triangle.bmp" "averyverylongname.BMP"
  cp "$samples/checkers.bmp" ".hidden.bmp"
  cp "$samples/checkers.bmp" ".bmp" # the hidden file "bmp": no icon
}
read_only_font() {
  cp "$samples/circle.bmp" "$samples/cross.bmp" .
  printf 'earlier big' >ZarnBig.fnt
  printf 'earlier small' >ZarnSmal.fnt
  chmod a-w ZarnBig.fnt
}
# The pair is saved as one: a small font that may not be replaced keeps the big one too.
read_only_small_font() {
  cp "$samples/circle.bmp" "$samples/cross.bmp" .
  printf 'earlier big' >ZarnBig.fnt
  printf 'earlier small' >ZarnSmal.fnt
  chmod a-w ZarnSmal.fnt
}
small_font_is_directory() {
  cp "$samples/circle.bmp" .
  printf 'earlier big' >ZarnBig.fnt
  mkdir ZarnSmal.fnt
}
# On a small disk of its own (small_disk): room for the big font and not one byte more, so
# the disk fills while the small one is written.
disk_full_at_small_font() {
  cp "$samples/circle.bmp" .
  printf 'earlier big' >ZarnBig.fnt
  printf 'earlier small' >ZarnSmal.fnt
  "$python" -c 'import os
info = os.statvfs(".")
with open("filler", "wb") as f:
    f.write(b"\xee" * ((info.f_bavail - 2) * info.f_bsize))'
}
font_is_directory() {
  cp "$samples/circle.bmp" .
  mkdir ZarnBig.fnt
}
ended_runs_temporaries() { # what runs that were killed mid-save leave; a near name is kept
  cp "$samples/circle.bmp" .
  printf 'half written' >.ZarnBig.fnt.Ab12Cd
  printf 'half written' >.ZarnSmal.fnt.zz9XY0
  printf 'not a save' >.ZarnBig.fnt.Ab12Cd7
}
read_only_icons() {
  icons 3
  chmod a-w ./*.bmp
}
converted() { # font files of the Linux build's making, with the icons they came from
  icons 7
  cp "$samples/sixteen-colours.bmp" refused.bmp
  "$root/build/bmpzarn" </dev/null >/dev/null 2>&1
}
converted_and_a_folder() {
  converted
  mkdir back
}
converted_and_a_picture() {
  converted
  printf 'mine' >sheet.png
}
converted_and_a_linked_font() { # the big font under a picture's name as well
  converted
  ln ZarnBig.fnt big.png
}
# Names that Windows reads as a device or a drive unless opened by their full path, and ones
# that Wine shows as they are though no Windows path can name them. Each is an icon of the folder.
odd_names=(CON.bmp NUL.BMP aux.bmp 'CONIN$.bmp' 'c:d.bmp' 'k\l.bmp' 'a*b.bmp')
odd_name=
odd_named_icon() {
  cp "$samples/smile.bmp" "$odd_name"
  cp "$samples/cross.bmp" b.bmp
}
device_named_font() { # a user's path with a device name is a file of the folder too
  converted
  cp ZarnBig.fnt CON.fnt
}
damaged_font() {
  converted
  head -c 1000 ZarnBig.fnt >short && mv short ZarnBig.fnt
}
# The encoders' files of zarnfont prepare's table, from a sample icon and from it at twice the
# size, a sheet of four icons, and a file that is no picture.
prepare_pictures=()
for base in in big; do
  for kind in im.png mono.bmp bmp3.bmp rgba.bmp rle.bmp grey16.png im.gif im.jpg np.png np.bmp \
    plain.pbm pil1.bmp pilL.png pilP.gif pilRGBA.png; do
    prepare_pictures+=("$base-$kind")
  done
done
prepare_pictures+=(notes.txt)
# Made once, by the first case that asks, and copied for each.
pictures() {
  (
    flock 9
    if [ ! -d "$scratch/pictures" ]; then
      mkdir "$scratch/pictures.new"
      (cd "$scratch/pictures.new" && make_pictures)
      mv "$scratch/pictures.new" "$scratch/pictures"
    fi
  ) 9>"$scratch/pictures.lock"
  cp -a "$scratch/pictures/." .
}
make_pictures() {
  convert "$samples/smile.bmp" in.pbm
  pnmenlarge 2 in.pbm >big.pbm
  local pillow='import sys; from PIL import Image; Image.open(sys.argv[1]).convert(sys.argv[2]).save(sys.argv[3])'
  for base in in big; do
    convert $base.pbm $base-im.png
    convert $base.pbm -monochrome $base-mono.bmp
    convert $base.pbm BMP3:$base-bmp3.bmp
    convert $base.pbm -type TrueColorAlpha $base-rgba.bmp
    convert $base.pbm -type Palette -compress RLE BMP3:$base-rle.bmp
    convert $base.pbm -type Grayscale -depth 16 -interlace PNG $base-grey16.png
    convert $base.pbm $base-im.gif
    convert $base.pbm -quality 100 $base-im.jpg
    pnmtopng $base.pbm >$base-np.png 2>/dev/null
    ppmtobmp $base.pbm >$base-np.bmp 2>/dev/null
    pnmtopnm -plain $base.pbm >$base-plain.pbm
    # Debian's own python3 is the one python3-pil is for.
    for mode in 1:bmp L:png P:gif RGBA:png; do
      "$python" -c "$pillow" $base.pbm "${mode%:*}" "$base-pil${mode%:*}.${mode#*:}"
    done
  done
  convert "$samples/smile.bmp" "$samples/circle.bmp" "$samples/cross.bmp" "$samples/square.bmp" \
    +append sheet.png
  echo "not a picture" >notes.txt
  mkdir out
}

failures=0
cases=0

# The cases run side by side, each in a folder of its own, four a core (they wait on Wine more
# than they compute). `queue NAME COMMAND...` starts one; `finish` waits for all that were
# started and shows their lines in the order they were queued, one that stopped on its own error
# counted as failed.
parallel=$(($(nproc) * 4))
queued=()
queue() {
  local name=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  queued+=("$name")
  {
    set +e
    (
      set -e
      "$@"
    ) >"$scratch/$name.lines" 2>&1
    echo $? >"$scratch/$name.status"
  } &
}
finish() {
  wait
  local name status
  for name in "${queued[@]}"; do
    cat "$scratch/$name.lines"
    cases=$((cases + $(grep -cE '^(ok   |FAIL )' "$scratch/$name.lines" || true)))
    failures=$((failures + $(grep -c '^FAIL ' "$scratch/$name.lines" || true)))
    status=$(cat "$scratch/$name.status")
    if [ "$status" != 0 ]; then
      cases=$((cases + 1))
      failures=$((failures + 1))
      echo "FAIL $name: the case itself stopped with status $status, after the lines above"
    fi
    rm -f "$scratch/$name.lines" "$scratch/$name.status"
  done
  queued=()
}

# Runs one side of a case in $1 (a fresh directory); leaves status, stdout and the listing there.
# At a console ($mode console) the input bytes are typed as keys whenever the program waits;
# into a full device ($mode full) standard output is /dev/full, which refuses every write.
run_side() {
  local dir=$1 input=$2
  shift 2
  (
    cd "$dir/files"
    status=0
    if [ "$mode" = console ]; then
      "$python" "$root/scripts/pty-run.py" "$dir/stdout" "$input" "$@" </dev/null 2>"$dir/stderr" ||
        status=$?
    elif [ "$mode" = full ]; then
      printf '%s' "$input" | "$@" >/dev/full 2>"$dir/stderr" || status=$?
      : >"$dir/stdout"
    else
      printf '%s' "$input" | "$@" >"$dir/stdout" 2>"$dir/stderr" || status=$?
    fi
    echo "$status" >"$dir/status"
    ls -A >"$dir/names"
  )
}

# Puts <directory> in FILE wherever the text DIRECTORY stands.
name_directory() {
  "$python" -c 'import sys
path, text = sys.argv[1], sys.argv[2].encode()
with open(path, "rb") as f:
    data = f.read()
with open(path, "wb") as f:
    f.write(data.replace(text, b"<directory>"))' "$1" "$2"
}

compare() { queue "$1" compare_case "$@"; }
compare_case() {
  local name=$1 program=$2 setup=$3 input=$4
  shift 4
  local dir=$scratch/$name
  rm -rf "$dir"
  mkdir -p "$dir/linux/files" "$dir/windows/files"
  if [ -n "${small_disk:-}" ]; then
    # Each side a tmpfs of the same size, which Wine reaches through its drive of the root.
    local side
    for side in linux windows; do
      if ! mount -t tmpfs -o "size=$small_disk,mode=0755" tmpfs "$dir/$side/files" 2>/dev/null; then
        umount "$dir/linux/files" 2>/dev/null || true
        echo "skip $name: cannot mount a tmpfs here (run as root with mount rights)"
        return
      fi
    done
  fi
  (cd "$dir/linux/files" && "$setup")
  cp -a "$dir/linux/files/." "$dir/windows/files/"
  run_side "$dir/linux" "$input" "$root/build/$program" "$@"
  run_side "$dir/windows" "$input" wine "$root/$windows_build/$program.exe" "$@"
  # bmpzarn's account on standard error names the directory each side ran in, in its own form.
  local linux_files windows_files
  linux_files=$(realpath "$dir/linux/files")
  windows_files=$(realpath "$dir/windows/files")
  name_directory "$dir/linux/stderr" "$linux_files"
  name_directory "$dir/windows/stderr" "Z:${windows_files//\//\\}"
  local problems=() parts=(status stdout stderr names)
  # A console's bytes differ by design: each draws the canvas its own way, and Wine's console
  # passes the program's sequences on re-wrapped into its own lines.
  [ "$mode" = console ] && parts=(status names)
  for part in "${parts[@]}"; do
    local theirs=$dir/windows/$part
    if [ "${joined_paths:-}" = yes ] && [[ $part == std* ]]; then
      tr '\134' / <"$theirs" >"$theirs-slashes"
      theirs=$theirs-slashes
    fi
    cmp -s "$dir/linux/$part" "$theirs" || problems+=("$part")
  done
  local file
  while IFS= read -r -d '' file; do
    # A PNG that differs in its bytes (the export's) must still show the same pixels.
    if cmp -s "$dir/linux/files/$file" "$dir/windows/files/$file"; then
      continue
    elif [[ $file != *.png ]] ||
      [ "$("$python" "$root/scripts/png-pixels.py" "$dir/linux/files/$file")" != \
        "$("$python" "$root/scripts/png-pixels.py" "$dir/windows/files/$file")" ]; then
      problems+=("$file")
    fi
  done < <(cd "$dir/linux/files" && find . -type f -printf '%P\0')
  if [ -n "${expect_status:-}" ] && [ "$(cat "$dir/windows/status")" != "$expect_status" ]; then
    problems+=("status (not $expect_status)")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $name (status $(cat "$dir/linux/status"))"
  else
    echo "FAIL $name: ${problems[*]} differ from the Linux build's (see $dir)"
  fi
  if [ -n "${small_disk:-}" ]; then
    umount "$dir/linux/files" "$dir/windows/files"
  fi
}

echo "== piped runs under Wine, against the Linux build"
mode=pipe
compare no-icons bmpzarn no_icons ""
compare one-icon bmpzarn one_icon ""
compare twelve-icons bmpzarn twelve_icons ""
compare thirteen-icons bmpzarn thirteen_icons ""
compare refused-between-good bmpzarn refused_between "x"
compare refused-at-end-of-input bmpzarn refused_between ""
compare alias-names bmpzarn alias_names ""
compare read-only-font-file bmpzarn read_only_font ""
compare font-file-is-a-directory bmpzarn font_is_directory ""
expect_status=75 compare read-only-small-font-file bmpzarn read_only_small_font ""
expect_status=75 compare small-font-file-is-a-directory bmpzarn small_font_is_directory ""
expect_status=61 small_disk=64k compare disk-full-at-small-font bmpzarn disk_full_at_small_font ""
compare help bmpzarn one_icon "" --help
compare bad-argument bmpzarn one_icon "" --frobnicate
compare ended-runs-temporaries bmpzarn ended_runs_temporaries ""
compare read-only-icons bmpzarn read_only_icons ""

# "c:d.bmp" read as "d.bmp on drive C" once made C:\d.bmp outside the folder.
drive_c_icon=$WINEPREFIX/drive_c/d.bmp
rm -f "$drive_c_icon"
for odd_name in "${odd_names[@]}"; do
  label=${odd_name//[^A-Za-z0-9.]/_}
  compare "odd-name-$label" bmpzarn odd_named_icon ""
  compare "zarnfont-check-odd-name-$label" zarnfont odd_named_icon "" check
done

compare zarnfont-info zarnfont converted "" info
compare zarnfont-info-damaged zarnfont damaged_font "" info
compare zarnfont-info-missing zarnfont no_icons "" info
compare zarnfont-info-folder zarnfont font_is_directory "" info
joined_paths=yes compare zarnfont-check zarnfont converted "" check
compare zarnfont-check-missing-folder zarnfont no_icons "" check nowhere
compare zarnfont-check-not-a-folder zarnfont no_icons "" check notes.txt
compare zarnfont-check-thirteen zarnfont thirteen_icons "" check
compare zarnfont-check-aliases zarnfont alias_names "" check
compare zarnfont-export zarnfont converted "" export --png sheet.png
compare zarnfont-info-device-named zarnfont device_named_font "" info CON.fnt
compare zarnfont-export-device-named zarnfont converted "" export --png NUL.png
compare zarnfont-bare zarnfont no_icons ""
# Standard output that refuses every write: one line on standard error and status 1, as on
# Linux. (A file size limit has no Windows counterpart: under Wine its signal ends Wine itself.)
mode=full
compare zarnfont-info-into-full-device zarnfont converted "" info
compare zarnfont-show-into-full-device zarnfont converted "" show
compare zarnfont-help-into-full-device zarnfont no_icons "" help
mode=pipe
# Export writes no file but a new picture, unless --force, and never over a font it reads.
expect_status=2 compare zarnfont-export-over-a-font zarnfont converted "" export --png ZarnBig.fnt
expect_status=2 compare zarnfont-export-over-an-icon zarnfont converted "" \
  export --force --png icon0.bmp
expect_status=1 compare zarnfont-export-kept zarnfont converted_and_a_picture "" \
  export --png sheet.png
expect_status=0 compare zarnfont-export-forced zarnfont converted_and_a_picture "" \
  export --force --png sheet.png
expect_status=1 compare zarnfont-export-over-a-linked-font zarnfont converted_and_a_linked_font \
  "" export --force --png big.png
joined_paths=yes compare zarnfont-extract zarnfont converted_and_a_folder "" extract --into back
joined_paths=yes compare zarnfont-extract-default zarnfont converted "" extract
expect_status=1 compare zarnfont-extract-beside-the-font zarnfont converted "" extract --into .
joined_paths=yes compare zarnfont-prepare zarnfont pictures "" \
  prepare --into out "${prepare_pictures[@]}"
joined_paths=yes compare zarnfont-prepare-crop-light zarnfont pictures "" \
  prepare --into out --fit crop --lit light "${prepare_pictures[@]}"
joined_paths=yes compare zarnfont-prepare-pad zarnfont pictures "" \
  prepare --into out --fit pad "${prepare_pictures[@]}"
compare zarnfont-prepare-sheet zarnfont pictures "" prepare --sheet 4x1 sheet.png
compare zarnfont-prepare-over-its-input zarnfont pictures "" prepare --force in-mono.bmp

# A font named with Windows' own separator: its small font and its icons' folder are beside it,
# not in the current folder, whose unrelated small font would give false notes. The Linux build
# names the same font with '/'.
extract_backslash_case() {
  local beside=$scratch/zarnfont-extract-backslash
  rm -rf "$beside"
  mkdir -p "$beside/linux/sub" "$beside/windows/sub"
  (cd "$beside/linux/sub" && converted)
  cp -a "$beside/linux/sub/." "$beside/windows/sub/"
  local side
  for side in linux windows; do
    { printf '\375\000\040\000\000\260\015' && head -c 3504 /dev/zero; } >"$beside/$side/ZarnSmal.fnt"
  done
  (cd "$beside/linux" && "$root/build/zarnfont" extract sub/ZarnBig.fnt >out 2>&1) || true
  local status=0
  (cd "$beside/windows" && wine "$root/$windows_build/zarnfont.exe" extract 'sub\ZarnBig.fnt' \
    >out 2>&1) || status=$?
  if [ "$status" -eq 0 ] && grep -qF 'slot 1: sub\ZarnBig-icons\ICON01.BMP' "$beside/windows/out" &&
    [ "$(tr '\134' / <"$beside/windows/out")" = "$(cat "$beside/linux/out")" ] &&
    ! grep -q note: "$beside/windows/out" &&
    diff -r "$beside/linux/sub/ZarnBig-icons" "$beside/windows/sub/ZarnBig-icons" >/dev/null; then
    echo "ok   zarnfont-extract-backslash-path"
  else
    echo "FAIL zarnfont-extract-backslash-path: status $status, or not the Linux build's icons" \
      "and lines ($beside)"
  fi
}
queue zarnfont-extract-backslash-path extract_backslash_case
finish

# Once every case above has ended: none made a file outside its folder.
if [ -e "$drive_c_icon" ]; then
  echo "FAIL nothing-made-outside-the-folder: $drive_c_icon was made"
else
  echo "ok   nothing-made-outside-the-folder"
fi >"$scratch/drive-c.lines"
cases=$((cases + 1))
grep -q '^ok' "$scratch/drive-c.lines" || failures=$((failures + 1))
cat "$scratch/drive-c.lines"

# The round trip: the extracted icons, converted again by each side's own bmpzarn, give back
# the font files they came from.
round_trip_case() {
  local side=$1 from=$scratch/zarnfont-extract/$1/files program=$root/build/bmpzarn
  [ "$side" = windows ] && program="wine $root/$windows_build/bmpzarn.exe"
  local status=0
  (cd "$from/back" && $program </dev/null >/dev/null 2>&1) || status=$?
  if [ "$status" -eq 0 ] && cmp -s "$from/ZarnBig.fnt" "$from/back/ZarnBig.fnt" &&
    cmp -s "$from/ZarnSmal.fnt" "$from/back/ZarnSmal.fnt"; then
    echo "ok   round-trip on $side"
  else
    echo "FAIL round-trip on $side: the extracted icons do not give the same font files ($from)"
  fi
}
for side in linux windows; do
  queue "round-trip-$side" round_trip_case "$side"
done
finish

# Four runs in one folder at once: each must find its own temporary files held (no other run's
# sweep takes them) and leave font files equal to a single Linux run's, and nothing else.
concurrent=$scratch/concurrent-runs
rm -rf "$concurrent"
mkdir -p "$concurrent/linux" "$concurrent/windows"
(cd "$concurrent/linux" && icons 12 && "$root/build/bmpzarn" </dev/null >/dev/null 2>&1)
(cd "$concurrent/windows" && icons 12)
pids=()
for k in 1 2 3 4; do
  (cd "$concurrent/windows" &&
    wine "$root/$windows_build/bmpzarn.exe" </dev/null >"$concurrent/out$k" 2>&1) &
  pids+=($!)
done
statuses=()
for pid in "${pids[@]}"; do
  status=0
  wait "$pid" || status=$?
  statuses+=("$status")
done
cases=$((cases + 1))
if [ "${statuses[*]}" = "0 0 0 0" ] &&
  [ "$(cd "$concurrent/linux" && ls -A)" = "$(cd "$concurrent/windows" && ls -A)" ] &&
  cmp -s "$concurrent/linux/ZarnBig.fnt" "$concurrent/windows/ZarnBig.fnt" &&
  cmp -s "$concurrent/linux/ZarnSmal.fnt" "$concurrent/windows/ZarnSmal.fnt"; then
  echo "ok   four-runs-at-once"
else
  failures=$((failures + 1))
  echo "FAIL four-runs-at-once: statuses ${statuses[*]}, or other files than one run's ($concurrent)"
fi

# Wine gives a program started on a terminal a console of its own: the canvas, console input
# events and Ctrl-C take the Windows console path. The font files then hold what the canvas
# showed, on both sides. A console of its own is also what Explorer gives a double-clicked
# program, whose window closes with it: the Windows run ends with "Press any key to close this
# window" and waits, so its side takes one key more than the Linux side (which never asks).
# (`wine start` and `wineconsole` give a new console too, but here, without a display, one whose
# standard handles are no console, so the pseudo-terminal is the case.)
echo "== at a console (Wine's on a pseudo-terminal), against the Linux build at a terminal"
# Keys are typed as the program waits: these run one at a time, nothing beside them.
mode=console
parallel=1
hold_prompt="Press any key to close this window"
compare console-refused-then-key bmpzarn refused_between "xy"
compare console-ctrl-c-at-key-wait bmpzarn refused_between $'\x03'
compare console-own-window-held-open bmpzarn one_icon "y"
finish
held=$scratch/console-own-window-held-open
cases=$((cases + 1))
if grep -aq "$hold_prompt" "$held/windows/stdout" && ! grep -aq "$hold_prompt" "$held/linux/stdout"
then
  echo "ok   console-own-window-prompt"
else
  failures=$((failures + 1))
  echo "FAIL console-own-window-prompt: the Windows run did not ask, or Linux did ($held)"
fi
# Started from cmd, the console is the shell's and stays: no prompt, no wait.
shared=$scratch/console-shared-with-cmd
rm -rf "$shared"
mkdir -p "$shared/files"
(cd "$shared/files" && one_icon)
(mode=console run_side "$shared" "" wine cmd /c "Z:${root//\//\\}\\${windows_build}\\bmpzarn.exe")
cases=$((cases + 1))
if [ "$(cat "$shared/status")" = 0 ] && ! grep -aq "$hold_prompt" "$shared/stdout" &&
  [ -f "$shared/files/ZarnBig.fnt" ]; then
  echo "ok   console-shared-with-cmd-not-held"
else
  failures=$((failures + 1))
  echo "FAIL console-shared-with-cmd-not-held: status $(cat "$shared/status"), or it asked ($shared)"
fi

echo "skipped under Wine: closing the console window, resizing it and the console's own font" \
  "need a real Windows console"
echo "== $cases cases, $failures failed, in ${SECONDS} s"
[ "$failures" -eq 0 ]
