#!/usr/bin/env bash
# Times quarnel against tree_walk, a plain walk of the same tree that writes the same
# number of bytes (one padded line per entry, one synced file per first-level folder, the
# folders on a thread each; with --serial-walk one after another), on
# trees of 10,000 and 100,000 files in 10 first-level folders (two with blanks), and with
# --large also 1,000,000 files. Runs are alternated (the order turned every round); prints
# each round, the median ratio quarnel / walk and quarnel's peak memory. Beside it the ratio
# to the walk with --together, whose files go into place together as quarnel's fragments
# do (a synced record of the renames, the renames, a synced folder): the walk with
# quarnel's all-or-nothing promise.
#   bench/batch_vs_walk.sh [--rounds N] [--large] [--sizes "N..."] [--serial-walk] [-- quarnel options]
# The trees are made once under $QUARNEL_TREES (default /tmp/quarnel-trees) and kept;
# QUARNEL_BIN is the folder of quarnel, tallow and tree_walk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
source "$root/bench/lib.sh"
trees=${QUARNEL_TREES:-/tmp/quarnel-trees}
rounds=5
sizes="10000 100000"
walk_mode=--parallel
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --large) sizes="$sizes 1000000"; shift ;;
    --sizes) sizes=$2; shift 2 ;;
    --serial-walk) walk_mode=; shift ;;
    --) shift; break ;;
    *) echo "batch_vs_walk: unknown argument $1" >&2; exit 2 ;;
  esac
done
options=("$@")
bench_need quarnel tallow tree_walk
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT


echo "cores: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg); walk: $([ -n "$walk_mode" ] && echo parallel || echo serial); quarnel options: ${options[*]:-(defaults)}"
for files in $sizes; do
  tree=$trees/$files
  bash "$root/bench/make_tree.sh" "$tree" "$files"
  run_quarnel() {
    /usr/bin/time -f %M -o "$out/memory" "$bin/quarnel" --project "$tree/Product.wxs" --source "$tree/Src" "${options[@]}" \
      >"$out/summary.txt" 2>"$out/stderr" || { cat "$out/stderr" >&2; exit 1; }
  }
  # The walk runs under time too, so that both pay for the same wrapper process.
  run_walk() { /usr/bin/time -f %M -o "$out/walk_memory" "$bin/tree_walk" $walk_mode "$@" --width "$width" --out "$out" "$tree/Src"; }
  run_quarnel  # warms the caches and tells the bytes to write
  bytes=$(( $(cat "$tree"/fragment_*.wxs | wc -c) + $(wc -c <"$out/summary.txt") ))
  entries=$(find "$tree/Src" -mindepth 1 | wc -l)
  width=$(( (bytes + entries / 2) / entries ))
  run_walk
  echo "$files files: $entries entries, quarnel writes $bytes bytes; the walk $(cat "$out"/walk_*.txt | wc -c)"
  ratios=() together=() memories=()
  for round in $(seq 1 "$rounds"); do
    if (( round % 2 )); then
      t0=$(now); run_quarnel; t1=$(now); run_walk; t2=$(now); run_walk --together; t3=$(now)
      q=$(( (t1 - t0) / 1000 )); w=$(( (t2 - t1) / 1000 )); c=$(( (t3 - t2) / 1000 ))
    else
      t0=$(now); run_walk --together; t1=$(now); run_walk; t2=$(now); run_quarnel; t3=$(now)
      c=$(( (t1 - t0) / 1000 )); w=$(( (t2 - t1) / 1000 )); q=$(( (t3 - t2) / 1000 ))
    fi
    memory=$(cat "$out/memory")
    ratio=$(awk -v q="$q" -v w="$w" 'BEGIN { printf "%.3f", q / w }')
    ratios+=("$ratio") together+=("$(awk -v q="$q" -v c="$c" 'BEGIN { printf "%.3f", q / c }')") memories+=("$memory")
    printf '  round %d: quarnel %.1f ms (%d KB peak), walk %.1f ms, ratio %s; walk --together %.1f ms\n' "$round" \
      "$(awk -v t="$q" 'BEGIN { print t / 1000 }')" "$memory" "$(awk -v t="$w" 'BEGIN { print t / 1000 }')" "$ratio" \
      "$(awk -v t="$c" 'BEGIN { print t / 1000 }')"
  done
  printf '%s files: median ratio quarnel / walk %s (quarnel / walk --together %s), peak memory %s KB (largest of the rounds)\n' \
    "$files" "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${together[@]}" | median)" \
    "$(printf '%s\n' "${memories[@]}" | sort -n | tail -1)"
done
