#!/usr/bin/env bash
# Times a harvest with --stable-ids (ids from install paths, one component per file, GUIDs
# derived from the paths in the UpgradeCode's namespace) and with --derived-guids against a
# plain harvest of the same tree (100,000 files in 10 folders by default): wall time and
# processor time (user and system, tallow included). Each mode has a project folder of its
# own beside the tree, so that each re-harvests over its own fragments of the round before
# (as a release's re-harvest does: the fragment in place is read for a <Product> and
# replaced), and the order of the modes turns every round. Prints each round, the median
# ratios to the plain harvest (the goal is 1.3 or less) and the machine's load; then the
# floor that the disk sets: tree_walk writing and syncing as many bytes as --stable-ids
# writes (one thread per first-level folder, no harvest at all), against the plain harvest.
#   bench/stable_ids.sh [rounds] [files]     (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
source "$root/bench/lib.sh"
rounds=${1:-5}
files=${2:-100000}
bench_need quarnel tree_walk

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/Wix
echo "building the tree in $work ..."
bash "$root/bench/make_tree.sh" "$project" "$files"
for mode in plain stable derived; do
  mkdir -p "$work/$mode"
  cat >"$work/$mode/Product.wxs" <<'WXS'
<?xml version="1.0" encoding="windows-1252"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Bench" Language="1033" Version="1.0.0.0" Manufacturer="Quarnel"
           UpgradeCode="{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}">
  </Product>
</Wix>
WXS
done
echo "files: $(find "$project/Src" -type f | wc -l) in $(find "$project/Src" -mindepth 1 -maxdepth 1 -type d | wc -l) folders"

# Runs quarnel for the mode (plain, stable, derived); sets wall and cpu (milliseconds).
timed() {
  local mode=$1 status=0 TIMEFORMAT='%3R %3U %3S' args=()
  case "$mode" in
    stable) args=(--stable-ids) ;;
    derived) args=(--derived-guids) ;;
  esac
  { time "$bin/quarnel" --project "$work/$mode/Product.wxs" --source "$project/Src" "${args[@]}" \
      >"$work/summary.txt" 2>/dev/null || status=$?; } 2>"$work/time"
  [ "$status" -eq 0 ] || { echo "stable_ids: quarnel ${args[*]} failed with $status" >&2; exit 1; }
  read -r w u s <"$work/time"
  wall=$(awk -v w="$w" 'BEGIN { printf "%.0f", w * 1000 }')
  cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for mode in plain stable derived; do timed "$mode"; done  # the fragments in place, and warm caches
sw=() sc=() dw=() dc=()
for round in $(seq 1 "$rounds"); do
  if (( round % 2 )); then order=(plain stable derived); else order=(derived stable plain); fi
  for mode in "${order[@]}"; do
    timed "$mode"
    case "$mode" in
      plain) pw=$wall pc=$cpu ;;
      stable) iw=$wall ic=$cpu; components=$(grep -c '<ComponentRef ' "$work/summary.txt") ;;
      derived) gw=$wall gc=$cpu ;;
    esac
  done
  sw+=("$(ratio "$iw" "$pw")"); sc+=("$(ratio "$ic" "$pc")")
  dw+=("$(ratio "$gw" "$pw")"); dc+=("$(ratio "$gc" "$pc")")
  printf 'round %2d: plain %5d ms (cpu %5d), --stable-ids %5d ms (cpu %5d), --derived-guids %5d ms (cpu %5d)\n' \
    "$round" "$pw" "$pc" "$iw" "$ic" "$gw" "$gc"
done
echo "components with stable ids: $components (one per file)"
bytes() { cat "$work/$1"/fragment_*.wxs | wc -c; }
pb=$(bytes plain) ib=$(bytes stable)
echo "fragment bytes: plain $pb, --stable-ids $ib ($(ratio "$ib" "$pb") times as many)"
echo "median ratio --stable-ids / plain: wall $(printf '%s\n' "${sw[@]}" | median), cpu $(printf '%s\n' "${sc[@]}" | median) (goal <= 1.3)"
echo "median ratio --derived-guids / plain: wall $(printf '%s\n' "${dw[@]}" | median), cpu $(printf '%s\n' "${dc[@]}" | median) (goal <= 1.3)"

# The floor: only the writing of the stable ids' bytes, as the walk does it.
entries=$(find "$project/Src" -mindepth 1 | wc -l)
width=$(( (ib + entries / 2) / entries ))
mkdir -p "$work/walk"
fw=()
for round in $(seq 1 "$rounds"); do
  timed plain
  TIMEFORMAT="%3R %3U %3S"
  { time "$bin/tree_walk" --parallel --width "$width" --out "$work/walk" "$project/Src"; } 2>"$work/time"
  read -r w _ _ <"$work/time"
  fw+=("$(ratio "$(awk -v w="$w" 'BEGIN { printf "%.0f", w * 1000 }')" "$wall")")
done
echo "floor: a walk that writes and syncs the --stable-ids bytes ($(cat "$work"/walk/walk_*.txt | wc -c)) / plain harvest: $(printf '%s\n' "${fw[@]}" | median)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
