#!/usr/bin/env bash
# Times quarnel against `find | wixl-heat` (msitools) for each folder of a tree of 20,000
# files in 10 first-level folders, the two alternated in every round, and prints each
# round's times and the median ratio quarnel / wixl-heat (the goal is 0.25 or less).
#   bench/batch_vs_heat.sh [rounds]     (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
rounds=${1:-7}
command -v wixl-heat >/dev/null || { echo "batch_vs_heat: wixl-heat is missing (Debian package wixl)" >&2; exit 1; }
[ -x "$bin/quarnel" ] || { echo "batch_vs_heat: $bin/quarnel is missing (bash scripts/build.sh normal)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/Wix
echo "building the tree in $work ..."
for f in $(seq -w 0 9); do
  for s in $(seq -w 0 19); do
    folder="$project/Src/Folder$f/Sub Folder $s"
    mkdir -p "$folder"
    for i in $(seq -w 0 99); do : >"$folder/Module $i.dll"; done
  done
done
: >"$project/Product.wxs"
echo "files: $(find "$project/Src" -type f | wc -l) in $(find "$project/Src" -mindepth 1 -maxdepth 1 -type d | wc -l) folders"

now() { date +%s%N; }

run_quarnel() {
  "$bin/quarnel" --project "$project/Product.wxs" --source "$project/Src" >"$work/summary.txt" 2>/dev/null
}

run_heat() {
  (cd "$project" && for folder in Src/*/; do
    name=$(basename "$folder")
    find "$folder" -type f | wixl-heat -p Src/ --directory-ref INSTALLDIR --component-group "CG_$name" \
      --var var.SourceDir >"heat_$name.wxs"
  done)
}

ratios=()
for round in $(seq 1 "$rounds"); do
  t0=$(now); run_quarnel; t1=$(now); run_heat; t2=$(now)
  q=$(( (t1 - t0) / 1000000 )); h=$(( (t2 - t1) / 1000000 ))
  ratio=$(awk -v q="$q" -v h="$h" 'BEGIN { printf "%.4f", q / h }')
  ratios+=("$ratio")
  printf 'round %d: quarnel %d ms, find | wixl-heat %d ms, ratio %s\n' "$round" "$q" "$h" "$ratio"
done
components=$(grep -c '<ComponentRef ' "$work/summary.txt")
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "components per quarnel run: $components"
echo "median ratio quarnel / wixl-heat: $median (goal <= 0.25)"
