#!/usr/bin/env bash
# Times the window's harvest at full speed (offscreen, window_full_speed) against quarnel on
# the same tree of FILES files in 10 first-level folders (default 100,000), alternated in
# pairs (the order swapped every round): the window's time from the click to the completion
# message, quarnel's whole run; prints each pair and the median ratio window / quarnel (goal:
# 1.5 at most). Then one more window run marks every turn of its event loop and prints the
# longest gap between two turns during the run (goal: 50 ms at most) and after it, while the
# summary goes into the memo.
#   bench/window_full_speed.sh [--rounds N] [--files FILES]
# The tree is made once under $QUARNEL_TREES (default /tmp/quarnel-trees) and kept;
# QUARNEL_BIN is the folder of quarnel, tallow and window_full_speed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
source "$root/bench/lib.sh"
trees=${QUARNEL_TREES:-/tmp/quarnel-trees}
rounds=5
files=100000
bench_rounds_files "$@"
bench_need quarnel tallow window_full_speed
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT


tree=$trees/$files
bash "$root/bench/make_tree.sh" "$tree" "$files"
run_quarnel() {
  "$bin/quarnel" --project "$tree/Product.wxs" --source "$tree/Src" >"$out/summary.txt" 2>"$out/stderr" ||
    { cat "$out/stderr" >&2; exit 1; }
}
# Prints the window's run time in seconds.
run_window() {
  "$bin/window_full_speed" "$tree/Product.wxs" "$tree/Src" "$@" >"$out/window.txt" 2>"$out/window_stderr" ||
    { cat "$out/window_stderr" >&2; exit 1; }
  sed -n 's/^window_run_s=\([0-9.]*\).*/\1/p' "$out/window.txt"
}
echo "cores: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg); tree: $files files in 10 folders"
run_quarnel  # warms the caches
run_window >/dev/null
echo "window: $(cat "$out/window.txt")"
ratios=()
for round in $(seq 1 "$rounds"); do
  if (( round % 2 )); then
    t0=$(now); run_quarnel; t1=$(now); w=$(run_window)
  else
    w=$(run_window); t0=$(now); run_quarnel; t1=$(now)
  fi
  q=$(awk -v d="$(( t1 - t0 ))" 'BEGIN { printf "%.3f", d / 1e9 }')
  ratio=$(awk -v w="$w" -v q="$q" 'BEGIN { printf "%.2f", w / q }')
  ratios+=("$ratio")
  echo "round $round: window ${w} s, quarnel ${q} s, ratio $ratio"
done
echo "median ratio window / quarnel: $(printf '%s\n' "${ratios[@]}" | median) (goal: 1.5 at most)"
run_window --gaps >/dev/null
echo "with every turn marked: $(cat "$out/window.txt")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
