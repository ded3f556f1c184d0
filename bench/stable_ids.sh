#!/usr/bin/env bash
# Times a harvest with --stable-ids (ids from install paths, one component per file, GUIDs
# derived from the paths in the UpgradeCode's namespace) and with --derived-guids against a
# plain harvest of the same tree (100,000 files in 10 folders by default), the runs
# alternated in every round: wall time and processor time (user and system, tallow
# included). Prints each round, the median ratios to the plain harvest (the goal is 1.3 or
# less) and the machine's load.
#   bench/stable_ids.sh [rounds] [files]     (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
rounds=${1:-5}
files=${2:-100000}
[ -x "$bin/quarnel" ] || { echo "stable_ids: $bin/quarnel is missing (bash scripts/build.sh normal)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/Wix
echo "building the tree in $work ..."
bash "$root/bench/make_tree.sh" "$project" "$files"
cat >"$project/Product.wxs" <<'WXS'
<?xml version="1.0" encoding="windows-1252"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Bench" Language="1033" Version="1.0.0.0" Manufacturer="Quarnel"
           UpgradeCode="{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}">
  </Product>
</Wix>
WXS
echo "files: $(find "$project/Src" -type f | wc -l) in $(find "$project/Src" -mindepth 1 -maxdepth 1 -type d | wc -l) folders"

# Runs quarnel with the options; sets wall and cpu (milliseconds).
timed() {
  local status=0 TIMEFORMAT='%3R %3U %3S'
  { time "$bin/quarnel" --project "$project/Product.wxs" --source "$project/Src" "$@" >"$work/summary.txt" 2>/dev/null \
      || status=$?; } 2>"$work/time"
  [ "$status" -eq 0 ] || { echo "stable_ids: quarnel $* failed with $status" >&2; exit 1; }
  read -r w u s <"$work/time"
  wall=$(awk -v w="$w" 'BEGIN { printf "%.0f", w * 1000 }')
  cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
timed  # warms the file system's caches
sw=() sc=() dw=() dc=()
for round in $(seq 1 "$rounds"); do
  timed; pw=$wall; pc=$cpu
  timed --stable-ids; iw=$wall; ic=$cpu
  components=$(grep -c '<ComponentRef ' "$work/summary.txt")
  timed --derived-guids; gw=$wall; gc=$cpu
  sw+=("$(ratio "$iw" "$pw")"); sc+=("$(ratio "$ic" "$pc")")
  dw+=("$(ratio "$gw" "$pw")"); dc+=("$(ratio "$gc" "$pc")")
  printf 'round %2d: plain %5d ms (cpu %5d), --stable-ids %5d ms (cpu %5d), --derived-guids %5d ms (cpu %5d)\n' \
    "$round" "$pw" "$pc" "$iw" "$ic" "$gw" "$gc"
done
echo "components with stable ids: $components (one per file)"
echo "median ratio --stable-ids / plain: wall $(printf '%s\n' "${sw[@]}" | median), cpu $(printf '%s\n' "${sc[@]}" | median) (goal <= 1.3)"
echo "median ratio --derived-guids / plain: wall $(printf '%s\n' "${dw[@]}" | median), cpu $(printf '%s\n' "${dc[@]}" | median) (goal <= 1.3)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
