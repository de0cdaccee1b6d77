# The fuzz targets and the largest input each takes; sourced by run.sh and replay.sh.
# shellcheck shell=bash
declare -A fuzz_max_len=(
  [loader_fuzzer]=65536
  [blocks_fuzzer]=1024
  [open_name_fuzzer]=320
  [dos_names_fuzzer]=8192
  [font_file_fuzzer]=8192
  [picture_fuzzer]=65536
)
fuzz_targets=(loader_fuzzer blocks_fuzzer open_name_fuzzer dos_names_fuzzer font_file_fuzzer
  picture_fuzzer)

# Configures a preset (the fuzz one unless named) and builds only the fuzz targets, which are
# then in build-<preset>/fuzz/.
build_fuzz_targets() {
  local preset=${1:-fuzz}
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target "${fuzz_targets[@]}"
}
