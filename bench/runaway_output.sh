#!/usr/bin/env bash
# quarnel against harvesters that print far more than a tree gives: peak memory (RSS) and
# time of a run whose harvester prints 500 MB of lines, and of one whose harvester prints
# 256 MiB without a line end, doubled once to show how the time grows.
#   bash bench/runaway_output.sh        (after bash scripts/build.sh normal)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
[ -x "$bin/quarnel" ] || { echo "runaway_output: $bin/quarnel is missing (bash scripts/build.sh normal)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "runaway_output: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Src/Flood"
: >"$work/Product.wxs"
cat >"$work/lines.sh" <<'SCRIPT'
echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
yes '            <File Id="file0" Name="module.dll" Source="/nowhere/Src/Flood/module.dll" />' | head -c "$1"
echo '</Wix>'
SCRIPT
cat >"$work/noend.sh" <<'SCRIPT'
echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
head -c "$1" /dev/zero | tr '\0' 'x'
SCRIPT

# Prints "what: peak RSS, seconds, exit code" for one run of quarnel.
measure() {
  local what=$1 script=$2 bytes=$3
  local status=0
  /usr/bin/time -f "%M %e" -o "$work/time" "$bin/quarnel" --project "$work/Product.wxs" --folder "$work/Src/Flood" \
    --template "sh $work/$script $bytes [each_above_path]" >/dev/null 2>"$work/err" || status=$?
  read -r kib seconds < <(tail -n 1 "$work/time")
  awk -v what="$what" -v kib="$kib" -v s="$seconds" -v rc="$status" 'BEGIN { printf "%-36s peak %6.1f MB  %6.2f s  exit %d\n", what, kib / 1000, s, rc }'
  rm -f "$work"/fragment_*.wxs
}

measure "500 MB of lines" lines.sh 500000000
measure "256 MiB without a line end" noend.sh 268435456
measure "512 MiB without a line end" noend.sh 536870912
