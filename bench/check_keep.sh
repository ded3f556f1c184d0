#!/usr/bin/env bash
# Times quarnel's modes against a plain harvest of the same tree (default 1,000,000 files in
# 10 folders, made once under $QUARNEL_TREES, default /tmp/quarnel-trees, and kept): plain
# with the fragments of the run before in place, plain with no fragments there, --check and
# --keep-guids (both with the fragments in place). Every round runs a plain harvest next to
# each other mode, the pair's order swapped every round; prints each round, the median
# ratios mode / plain (for the run without fragments: plain / it) and the largest peak
# memory of each mode.
#   bench/check_keep.sh [--rounds N] [--files N]      (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
source "$root/bench/lib.sh"
trees=${QUARNEL_TREES:-/tmp/quarnel-trees}
rounds=7
files=1000000
bench_rounds_files "$@"
bench_need quarnel
tree=$trees/$files
bash "$root/bench/make_tree.sh" "$tree" "$files"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs one mode; sets ms (wall time) and kb (peak memory). --check exits 0 here: only GUIDs differ.
run() {
  local mode=$1 args=()
  case "$mode" in
    none) rm -f "$tree"/fragment_*.wxs ;;
    check) args=(--check) ;;
    keep) args=(--keep-guids) ;;
  esac
  local t0 t1
  t0=$(now)
  /usr/bin/time -f %M -o "$out/memory" "$bin/quarnel" --project "$tree/Product.wxs" --source "$tree/Src" "${args[@]}" \
    >"$out/summary.txt" 2>"$out/stderr" || { echo "check_keep: quarnel ${args[*]} failed:" >&2; cat "$out/stderr" >&2; exit 1; }
  t1=$(now)
  ms=$(( (t1 - t0) / 1000000 )) kb=$(cat "$out/memory")
}

echo "cores: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg); $files files"
run plain  # the fragments the other modes find, and warm caches
modes=(none check keep)
declare -A ratios peaks
for round in $(seq 1 "$rounds"); do
  line="round $round:"
  for mode in "${modes[@]}"; do
    if (( round % 2 )); then
      run plain; p=$ms pk=$kb; run "$mode"; m=$ms mk=$kb
    else
      run "$mode"; m=$ms mk=$kb; run plain; p=$ms pk=$kb
    fi
    # none: the ratio the other way round, plain with the fragments in place / without
    ratios[$mode]+="$(awk -v m="$m" -v p="$p" -v mode="$mode" 'BEGIN { printf "%.3f", mode == "none" ? p / m : m / p }') "
    peaks[$mode]+="$mk "
    peaks[plain]+="$pk "
    line+=" $mode $m ms / plain $p ms;"
  done
  echo "$line"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in "${modes[@]}"; do
  name="$mode / plain"
  [ "$mode" = none ] && name="plain with fragments in place / without (none)"
  printf '%s: median %s; peak memory of %s %s KB\n' "$name" "$(printf '%s\n' ${ratios[$mode]} | median)" "$mode" \
    "$(printf '%s\n' ${peaks[$mode]} | sort -n | tail -1)"
done
printf 'plain: peak memory %s KB\n' "$(printf '%s\n' ${peaks[plain]} | sort -n | tail -1)"
