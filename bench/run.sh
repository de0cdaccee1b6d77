#!/usr/bin/env bash
# Whole-run benchmarks of bmpzarn, each beside cat of the same input files, on this machine, and
# the project's budget for each (bench/README.md gives the reasons):
#   twelve 64 x 72 icons, piped   - time against cat: at most 1.5 x
#   system calls of that run      - strace -c total: at most 220
#   worst header                  - 62 bytes, 32,768 rows of 4,096 bytes past the end: < 0.2 s
#   largest bitmap                - 32,767 x 32,767, 128 MiB of rows: at least 0.5 x cat's speed
#   crafted names                 - 207,363 names sharing a four-character stem, against as many
#                                   ordinary long names: at most 2 x
#   peak resident size, and the allocation check of the block and row paths: no allocation
#   zarnfont info, show (piped), check - each against cat of the same files: at most 2 x
#   twelve icons at a terminal    - pairs of terminal and piped runs: at most 1.2 x piped
# then the microbenchmarks. Every figure ends in one table; a figure over its budget says so.
# Usage: bench/run.sh [--no-micro | --terminal]   (--terminal: the terminal's pairs alone)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
micro=1
terminal_only=0
[ "${1:-}" = "--no-micro" ] && micro=0
[ "${1:-}" = "--terminal" ] && terminal_only=1

scripts/setup.sh
# The default preset's build, brought up to date (BUILD_DIR may name a configured build
# directory of the same kind instead).
build=${BUILD_DIR:-$root/build}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bmpzarn zarnfont zarn_alloc_check zarn_benchmarks \
  zarn_replace_floor >/dev/null
bin=$build/bmpzarn
zarnfont=$build/zarnfont

scratch=$root/scratch/bench
rm -rf "$scratch"
mkdir -p "$scratch"/icons "$scratch"/worst "$scratch"/big "$scratch"/out
trap 'rm -rf "$scratch"/big "$scratch"/names-shared "$scratch"/names-plain' EXIT

# --- inputs -----------------------------------------------------------------------------------
# Little-endian 16 and 32-bit fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $((($1 >> 16) & 65535)))"; }
# bmp_header WIDTH HEIGHT PIXEL_BYTES: the 62 bytes before the rows (two-colour, 40-byte info
# header, palette black and white); WIDTH and HEIGHT as 32-bit values.
bmp_header() {
  local file_bytes=$((62 + $3))
  printf "BM$(le32 $file_bytes)$(le32 0)$(le32 62)"
  printf "$(le32 40)$(le32 $1)$(le32 $2)$(le16 1)$(le16 1)$(le32 0)$(le32 $3)"
  printf "$(le32 2835)$(le32 2835)$(le32 2)$(le32 2)"
  printf '\x00\x00\x00\x00\xff\xff\xff\x00'
}

# Twelve valid 64 x 72 icons: the samples' own where there are twelve, else made here.
mapfile -t samples < <(find examples/icons -maxdepth 1 -name '*.bmp' -size 638c 2>/dev/null | sort)
valid=()
for file in "${samples[@]}"; do
  [ "$(head -c 2 "$file")" = BM ] && valid+=("$file")
done
if [ ${#valid[@]} -ge 12 ]; then
  cp "${valid[@]:0:12}" "$scratch"/icons/
  icon_source="examples/icons"
else
  # Under half of each icon lit (the top bit of every byte cleared), so that zarnfont check
  # finds nothing to warn about and ends with 0.
  for i in $(seq -w 1 12); do
    { bmp_header 64 72 576; head -c 576 /dev/urandom | tr '\200-\377' '\000-\177'; } \
      >"$scratch/icons/icon$i.bmp"
  done
  icon_source="made by run.sh"
fi
# The worst header: width and height -32768, 62 bytes, every row past the end.
bmp_header $((0xFFFF8000)) $((0xFFFF8000)) 0 >"$scratch"/worst/worst.bmp
# The largest bitmap the 16-bit header allows: 32,767 rows of (32766 div 8) + 1 = 4,096 bytes.
big_rows_bytes=$((32767 * 4096))
{ bmp_header 32767 32767 $big_rows_bytes; head -c $big_rows_bytes /dev/urandom; } \
  >"$scratch"/big/big.bmp
big_bytes=$(stat -c %s "$scratch"/big/big.bmp)
cat "$scratch"/big/big.bmp >/dev/null  # both commands read it from the page cache

# --- measurements -----------------------------------------------------------------------------
# mean_of CSV ROW: the mean seconds of hyperfine's CSV export, row 1 or 2.
mean_of() { awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"; }
median_of() { awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
syscalls_of() { awk '$NF == "total" { print $4 }' "$1"; }
peak_kib() { /usr/bin/time -f %M -o "$scratch/out/rss" "$@" >/dev/null 2>&1 </dev/null || true
  cat "$scratch/out/rss"; }
ms() { calc %.2f "$1 * 1000"; }
# over_budget CONDITION: nothing while the figure keeps its budget.
over_budget() { if ! awk "BEGIN { exit !($1) }"; then echo "OVER BUDGET"; fi; }

# At a terminal the canvas is drawn as well. script(1) gives the runs a pseudo-terminal, an xterm's
# (TERM=xterm-256color, whatever the caller's), so that the canvas is drawn as at a capable
# terminal; it has start-up delays of its own, so every run is timed inside one script session:
# 60 pairs, each 20 runs at the terminal and then 20 with standard output to a file (the piped
# run's path), so that a drift in the machine's speed moves both halves of a pair alike.
# BENCH_CPUS (say 11,12) keeps the session on those processors. Then, as the figure no other
# load moves, callgrind's count of the instructions of one run of each kind.
terminal_pairs() {
  cd "$scratch"/icons
  echo "== twelve icons at a pseudo-terminal (the canvas shown) against piped, 60 pairs of 20 runs"
  cat >"$scratch"/out/pairs.sh <<EOF_PAIRS
for pair in \$(seq 60); do
  start=\$(date +%s%N)
  for i in \$(seq 20); do "$bin" 2>/dev/null; done
  middle=\$(date +%s%N)
  for i in \$(seq 20); do "$bin" </dev/null >/dev/null 2>/dev/null; done
  end=\$(date +%s%N)
  echo "\$(( (middle - start) / 20 )) \$(( (end - middle) / 20 ))" >>"$scratch"/out/pairs.ns
done
EOF_PAIRS
  rm -f "$scratch"/out/pairs.ns
  LC_ALL=C.UTF-8 TERM=xterm-256color ${BENCH_CPUS:+taskset -c "$BENCH_CPUS"} \
    script -qec "bash $scratch/out/pairs.sh" /dev/null >/dev/null
  tty_median=$(calc %.6f "$(pairs_median '$1') / 1000000000")
  tty_piped_median=$(calc %.6f "$(pairs_median '$2') / 1000000000")
  tty_ratio=$(calc %.2f "$(pairs_median '$1 / $2')")
  tty_ratio_min=$(calc %.2f "$(awk '{ print $1 / $2 }' "$scratch"/out/pairs.ns | sort -g | head -1)")
  tty_ratio_max=$(calc %.2f "$(awk '{ print $1 / $2 }' "$scratch"/out/pairs.ns | sort -g | tail -1)")
  tty_instructions=n/a
  piped_instructions=n/a
  instructions_ratio=n/a
  if command -v valgrind >/dev/null; then
    LC_ALL=C.UTF-8 TERM=xterm-256color script -qec "valgrind --tool=callgrind \
      --callgrind-out-file=/dev/null $bin 2>$scratch/out/callgrind-tty.txt" /dev/null >/dev/null
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" </dev/null >/dev/null \
      2>"$scratch"/out/callgrind-piped.txt
    tty_instructions=$(awk '/Collected :/ { print $NF }' "$scratch"/out/callgrind-tty.txt)
    piped_instructions=$(awk '/Collected :/ { print $NF }' "$scratch"/out/callgrind-piped.txt)
    instructions_ratio=$(calc %.2f "$tty_instructions / $piped_instructions")
  fi
  cd "$root"
}

# pairs_median COLUMN: the median of a column of pairs.ns (awk's own expressions, one value a
# line).
pairs_median() {
  awk "{ print $1 }" "$scratch"/out/pairs.ns | sort -g | awk '{ v[NR] = $1 }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

terminal_report() {
  echo "terminal run / piped run: $tty_ratio at the median of the pairs (min $tty_ratio_min," \
    "max $tty_ratio_max), budget 1.2 $(over_budget "$tty_ratio <= 1.2")"
  echo "  a run at the terminal $(ms "$tty_median") ms, piped $(ms "$tty_piped_median") ms (medians)"
  echo "  instructions: terminal $tty_instructions, piped $piped_instructions," \
    "ratio $instructions_ratio"
}

if [ $terminal_only -eq 1 ]; then
  terminal_pairs
  terminal_report
  exit 0
fi

cd "$scratch"/icons
icons=(*.bmp)
echo "== twelve icons ($icon_source): bmpzarn against cat, output through a pipe"
hyperfine -N --output=pipe --warmup 50 --min-runs 500 --export-csv "$scratch"/out/icons.csv \
  -n bmpzarn "$bin" -n cat "cat ${icons[*]}"
"$bin" </dev/null | cat >/dev/null  # the run's own output files exist for the counts below
strace -c -f -o "$scratch"/out/icons.strace "$bin" </dev/null | cat >/dev/null
run_mean=$(mean_of "$scratch"/out/icons.csv 1)
cat_mean=$(mean_of "$scratch"/out/icons.csv 2)
run_median=$(median_of "$scratch"/out/icons.csv 1)
cat_median=$(median_of "$scratch"/out/icons.csv 2)
ratio=$(calc %.2f "$run_mean / $cat_mean")
ratio_median=$(calc %.2f "$run_median / $cat_median")
run_calls=$(syscalls_of "$scratch"/out/icons.strace)
run_rss=$(peak_kib "$bin")
[ -s ZarnBig.fnt ] && [ -s ZarnSmal.fnt ] || { echo "bmpzarn wrote no font files" >&2; exit 1; }

# Interleaved pairs against cat of the same inputs, so that a slow moment of the disk falls on
# both sides: a re-run that changes nothing, one that changes both files, a first run, and
# zarnfont extract's twelve new files against cat of the font.
echo "== paired: bmpzarn and zarnfont extract, each run beside cat"
python3 "$root"/bench/paired.py "$build" "$scratch" 300 | tee "$scratch"/out/paired.txt
"$bin" </dev/null >/dev/null
paired_row() { awk -v what="$1: " 'index($0, what) == 1 { print substr($0, length(what) + 1) }' \
  "$scratch"/out/paired.txt; }
paired_ratio() { paired_row "$1" | awk '{ print $3 }'; }

# The companion over the same icons and the fonts just written, in one hyperfine run: info and
# show read the two font files, check the twelve icons' headers.
echo "== zarnfont info, show (piped) and check, each against cat of the same files"
hyperfine -N --output=pipe --warmup 50 --min-runs 300 --export-csv "$scratch"/out/zarnfont.csv \
  -n "zarnfont info" "$zarnfont info" -n "zarnfont show" "$zarnfont show" \
  -n "cat of the fonts" "cat ZarnBig.fnt ZarnSmal.fnt" \
  -n "zarnfont check" "$zarnfont check" -n "cat of the icons" "cat ${icons[*]}"
zf_info=$(mean_of "$scratch"/out/zarnfont.csv 1)
zf_show=$(mean_of "$scratch"/out/zarnfont.csv 2)
zf_cat_fonts=$(mean_of "$scratch"/out/zarnfont.csv 3)
zf_check=$(mean_of "$scratch"/out/zarnfont.csv 4)
zf_cat_icons=$(mean_of "$scratch"/out/zarnfont.csv 5)
zf_info_ratio=$(calc %.2f "$zf_info / $zf_cat_fonts")
zf_show_ratio=$(calc %.2f "$zf_show / $zf_cat_fonts")
zf_check_ratio=$(calc %.2f "$zf_check / $zf_cat_icons")
zf_rss="$(peak_kib "$zarnfont" info) / $(peak_kib "$zarnfont" show) / $(peak_kib "$zarnfont" check)"

# The same run where a flush costs nothing, to tell the program's own time from the disk's.
shm_ratio=n/a
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/zarn-bench.XXXXXX)
  cp ./*.bmp "$shm"/
  cd "$shm"
  echo "== the same twelve icons on tmpfs ($shm)"
  hyperfine -N --output=pipe --warmup 50 --min-runs 500 --export-csv "$scratch"/out/shm.csv \
    -n bmpzarn "$bin" -n cat "cat ${icons[*]}"
  cd "$scratch"
  rm -rf "$shm"
  shm_ratio=$(calc %.2f "$(mean_of "$scratch"/out/shm.csv 1) / $(mean_of "$scratch"/out/shm.csv 2)")
  shm_times="$(ms "$(mean_of "$scratch"/out/shm.csv 1)") / $(ms "$(mean_of "$scratch"/out/shm.csv 2)") ms"
fi

terminal_pairs

cd "$scratch"/worst
echo "== worst header"
hyperfine -N --output=pipe --warmup 3 --min-runs 20 --export-csv "$scratch"/out/worst.csv \
  -n bmpzarn "$bin"
strace -c -f -o "$scratch"/out/worst.strace "$bin" </dev/null | cat >/dev/null
worst_mean=$(mean_of "$scratch"/out/worst.csv 1)
worst_calls=$(syscalls_of "$scratch"/out/worst.strace)
worst_rss=$(peak_kib "$bin")

cd "$scratch"/big
echo "== largest bitmap ($big_bytes bytes)"
hyperfine -N --warmup 2 --min-runs 10 --export-csv "$scratch"/out/big.csv \
  -n bmpzarn "$bin" -n cat "cat big.bmp"
strace -c -f -o "$scratch"/out/big.strace "$bin" </dev/null | cat >/dev/null
big_mean=$(mean_of "$scratch"/out/big.csv 1)
big_cat_mean=$(mean_of "$scratch"/out/big.csv 2)
big_mibs=$(calc %.0f "$big_bytes / 1048576 / $big_mean")
big_cat_mibs=$(calc %.0f "$big_bytes / 1048576 / $big_cat_mean")
big_ratio=$(calc %.2f "$big_cat_mean / $big_mean")
big_calls=$(syscalls_of "$scratch"/out/big.strace)
big_rss=$(peak_kib "$bin")
cat_big_rss=$(peak_kib cat big.bmp)
cd "$root"
rm -rf "$scratch"/big

# A directory of 207,363 empty files whose aliases all begin with the same four characters, and
# one of as many ordinary long names: the run lists and maps every name (none is an icon).
echo "== 207,363 names sharing a four-character stem, against as many ordinary long names"
mkdir -p "$scratch"/names-shared "$scratch"/names-plain
awk 'BEGIN { c = "abcdefghijklmnopqrstuvwxyz0123456789"
  for (i = 0; i < 207363; i++)
    printf "abcd%s%s-%d.txt\n", substr(c, i % 36 + 1, 1), substr(c, int(i / 36) % 36 + 1, 1), i }' |
  (cd "$scratch"/names-shared && xargs touch)
awk 'BEGIN { for (i = 0; i < 207363; i++) printf "ordinary long name %d.txt\n", i }' |
  (cd "$scratch"/names-plain && xargs -d '\n' touch)
cd "$scratch"/names-shared
hyperfine -N --output=pipe --warmup 1 --min-runs 5 --export-csv "$scratch"/out/names.csv \
  -n shared "$bin"
cd "$scratch"/names-plain
hyperfine -N --output=pipe --warmup 1 --min-runs 5 --export-csv "$scratch"/out/plain.csv \
  -n plain "$bin"
names_mean=$(mean_of "$scratch"/out/names.csv 1)
plain_mean=$(mean_of "$scratch"/out/plain.csv 1)
names_ratio=$(calc %.2f "$names_mean / $plain_mean")
cd "$root"
rm -rf "$scratch"/names-shared "$scratch"/names-plain

echo "== allocation check"
if "$build"/bench/zarn_alloc_check | tee "$scratch"/out/alloc.txt; then allocs="0 (checked)"; else
  allocs="NOT ZERO (see above)"; fi

table() {
  printf '%-44s %-26s %-14s %s\n' "figure" "measured" "budget" ""
  printf '%-44s %-26s %-14s %s\n' "twelve icons: bmpzarn, mean (median)" \
    "$(ms "$run_mean") ms ($(ms "$run_median") ms)" "" ""
  printf '%-44s %-26s %-14s %s\n' "twelve icons: cat, mean (median)" \
    "$(ms "$cat_mean") ms ($(ms "$cat_median") ms)" "" ""
  printf '%-44s %-26s %-14s %s\n' "twelve icons: ratio, mean (median)" "$ratio ($ratio_median)" \
    "" "(unpaired)"
  local what budget
  for what in "re-run, nothing changes:1.1" "run that changes both files:1.25" \
    "first run (no font files):1.25" "zarnfont extract (twelve new files):2"; do
    budget=${what##*:}
    printf '%-44s %-26s %-14s %s\n' "paired: ${what%:*}" "$(paired_row "${what%:*}" |
      sed 's/; program.*//')" "$budget x cat" \
      "$(over_budget "$(paired_ratio "${what%:*}") <= $budget")"
  done
  for what in "two files over earlier ones" "two new files" "twelve new files / cat of the font"; do
    printf '%-44s %-26s %-14s %s\n' "paired floor: $what" "$(paired_row "floor: $what" |
      sed 's/; program.*//')" "" "(no flush: $(paired_ratio "floor: $what, no flush"))"
  done
  printf '%-44s %-26s %-14s %s\n' "twelve icons on tmpfs: bmpzarn / cat, ratio" \
    "${shm_times:-n/a}, $shm_ratio" "" ""
  printf '%-44s %-26s %-14s %s\n' "twelve icons: system calls" "$run_calls" "220" \
    "$(over_budget "$run_calls <= 220")"
  printf '%-44s %-26s %-14s %s\n' "twelve icons: peak resident size" "$run_rss KiB" "" ""
  printf '%-44s %-26s %-14s %s\n' "twelve icons at a terminal / piped, medians" \
    "$(ms "$tty_median") / $(ms "$tty_piped_median") ms" "" ""
  printf '%-44s %-26s %-14s %s\n' "  ratio of each pair: median (min, max)" \
    "$tty_ratio ($tty_ratio_min, $tty_ratio_max)" "1.2 x piped" \
    "$(over_budget "$tty_ratio <= 1.2")"
  printf '%-44s %-26s %-14s %s\n' "  instructions, terminal / piped (callgrind)" \
    "$tty_instructions / $piped_instructions, $instructions_ratio" "" ""
  printf '%-44s %-26s %-14s %s\n' "worst header: time" "$(ms "$worst_mean") ms" "200 ms" \
    "$(over_budget "$worst_mean < 0.2")"
  printf '%-44s %-26s %-14s %s\n' "worst header: system calls, peak resident" \
    "$worst_calls, $worst_rss KiB" "" ""
  printf '%-44s %-26s %-14s %s\n' "largest bitmap: bmpzarn" \
    "$(ms "$big_mean") ms, $big_mibs MiB/s" "" ""
  printf '%-44s %-26s %-14s %s\n' "largest bitmap: cat" \
    "$(ms "$big_cat_mean") ms, $big_cat_mibs MiB/s" "" ""
  printf '%-44s %-26s %-14s %s\n' "largest bitmap: speed of bmpzarn / cat" "$big_ratio" "0.5 x cat's" \
    "$(over_budget "$big_ratio >= 0.5")"
  printf '%-44s %-26s %-14s %s\n' "largest bitmap: system calls, peak resident" \
    "$big_calls, $big_rss KiB (cat $cat_big_rss)" "" ""
  printf '%-44s %-26s %-14s %s\n' "zarnfont info / cat of the fonts" \
    "$(ms "$zf_info") / $(ms "$zf_cat_fonts") ms, $zf_info_ratio" "2 x cat" \
    "$(over_budget "$zf_info_ratio <= 2")"
  printf '%-44s %-26s %-14s %s\n' "zarnfont show (piped) / cat of the fonts" \
    "$(ms "$zf_show") / $(ms "$zf_cat_fonts") ms, $zf_show_ratio" "2 x cat" \
    "$(over_budget "$zf_show_ratio <= 2")"
  printf '%-44s %-26s %-14s %s\n' "zarnfont check / cat of the icons" \
    "$(ms "$zf_check") / $(ms "$zf_cat_icons") ms, $zf_check_ratio" "2 x cat" \
    "$(over_budget "$zf_check_ratio <= 2")"
  printf '%-44s %-26s %-14s %s\n' "zarnfont info / show / check: peak resident" \
    "$zf_rss KiB" "" ""
  printf '%-44s %-26s %-14s %s\n' "207,363 names, shared stem / plain: time" \
    "$(ms "$names_mean") / $(ms "$plain_mean") ms, $names_ratio" "2 x plain" \
    "$(over_budget "$names_ratio <= 2")"
  printf '%-44s %-26s %-14s %s\n' "allocations on block and row paths" "$allocs" "0" \
    "$(case $allocs in 0*) ;; *) echo "OVER BUDGET" ;; esac)"
}

if [ $micro -eq 1 ]; then
  echo "== microbenchmarks"
  "$build"/bench/zarn_benchmarks --benchmark_min_time=0.1 | tee "$scratch"/out/micro.txt
fi

echo
echo "== system calls of the twelve-icon run"
cat "$scratch"/out/icons.strace
echo "== results (machine: $(nproc) CPUs, $(uname -r))"
table | tee "$scratch"/out/table.txt
echo
terminal_report
