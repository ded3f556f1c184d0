#!/usr/bin/env bash
# Times a re-harvest with --keep-guids (the fragments of the run before in place, read and
# matched) against a plain harvest of the same tree of 20,000 files in 10 folders, the two
# alternated in every round: wall time and processor time (user and system, tallow
# included). Prints each round and the median ratios keep / plain (the goal is 1.3 or less),
# then the time of a --check with --keep-guids.
#   bench/keep_guids.sh [rounds]     (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
source "$root/bench/lib.sh"
rounds=${1:-11}
bench_need quarnel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/Wix
echo "building the tree in $work ..."
bash "$root/bench/make_tree.sh" "$project" 20000
echo "files: $(find "$project/Src" -type f | wc -l) in $(find "$project/Src" -mindepth 1 -maxdepth 1 -type d | wc -l) folders"

# Runs quarnel with the options; sets wall and cpu (milliseconds). Exit status 8 (--check) counts as run.
timed() {
  local status=0 TIMEFORMAT='%3R %3U %3S'
  { time "$bin/quarnel" --project "$project/Product.wxs" --source "$project/Src" "$@" >"$work/summary.txt" 2>/dev/null \
      || status=$?; } 2>"$work/time"
  [ "$status" -eq 0 ] || [ "$status" -eq 8 ] || { echo "keep_guids: quarnel $* failed with $status" >&2; exit 1; }
  read -r w u s <"$work/time"
  wall=$(awk -v w="$w" 'BEGIN { printf "%.0f", w * 1000 }')
  cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.0f", (u + s) * 1000 }')
  return "$status"
}

timed  # the fragments the first keeping run finds
wall_ratios=() cpu_ratios=()
for round in $(seq 1 "$rounds"); do
  timed; pw=$wall; pc=$cpu
  timed --keep-guids; kw=$wall; kc=$cpu
  wall_ratios+=("$(ratio "$kw" "$pw")"); cpu_ratios+=("$(ratio "$kc" "$pc")")
  printf 'round %2d: plain %4d ms (cpu %4d ms), --keep-guids %4d ms (cpu %4d ms)\n' "$round" "$pw" "$pc" "$kw" "$kc"
done
grep -q '<!-- Component GUIDs: 200 kept, 0 changed, 0 new; components of the earlier fragments gone: 0 -->' "$work/summary.txt" ||
  { echo "keep_guids: the last run did not keep every GUID" >&2; exit 1; }
echo "components per run: $(grep -c '<ComponentRef ' "$work/summary.txt"), every GUID kept"
echo "median ratio --keep-guids / plain: wall $(printf '%s\n' "${wall_ratios[@]}" | median), cpu $(printf '%s\n' "${cpu_ratios[@]}" | median) (goal <= 1.3)"
status=0; timed --check --keep-guids || status=$?
echo "check with --keep-guids: $wall ms (cpu $cpu ms), exit $status (0: nothing would change)"
