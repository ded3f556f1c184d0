#!/usr/bin/env bash
# Kills quarnel -9 at random moments of a harvest of 20 folders with --jobs 8, a few hundred
# times; after each kill a plain run in the folder (one that harvests nothing, so that what
# it finds is what the killed run left) completes a cut-off commit and removes what was left
# staged. Then it counts: sets of fragments from more than one run, temporary files and
# commit records left, and harvesters of the killed run still alive. Prints the counts
# (each should be 0) and how many kills fell into the commit itself.
#   bench/kill_sweep.sh [kills]     (QUARNEL_BIN: the folder of quarnel and tallow)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUARNEL_BIN:-$root/build/normal/bin}
kills=${1:-300}
[ -x "$bin/quarnel" ] || { echo "kill_sweep: $bin/quarnel is missing (bash scripts/build.sh normal)" >&2; exit 1; }

work=$(mktemp -d)
project=$work/Wix
cleanup() {
  # Harvesters of this sweep's runs that still live (their command names this folder).
  for pid in $(pgrep -f -- "$project/Src" || true); do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# 20 folders of 6 subfolders of 25 files each.
for f in $(seq -w 1 20); do
  for s in 1 2 3 4 5 6; do
    mkdir -p "$project/Src/Folder$f/Sub$s"
    for i in $(seq -w 1 25); do : >"$project/Src/Folder$f/Sub$s/File$i.dll"; done
  done
done
: >"$project/Product.wxs"
# Every harvester writes the number of its run after tallow's output, so that a fragment
# tells which run wrote it.
cat >"$project/harvest.sh" <<EOF
"$bin/tallow" -nologo -d "\$2" || exit \$?
echo "<!-- run \$1 -->"
EOF

quarnel() { "$bin/quarnel" --project "$project/Product.wxs" "$@"; }
harvest() {  # the run's number
  exec "$bin/quarnel" --project "$project/Product.wxs" --source "$project/Src" --jobs 8 \
    --template "sh $project/harvest.sh $1 \"[each_above_path]\"" >/dev/null 2>&1
}

start=$(date +%s%N)
(harvest 0)
whole_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "a whole run takes ${whole_ms} ms; killing at random moments up to $((whole_ms + whole_ms / 4)) ms, $kills times"

mixed=0 temporary=0 alive=0 in_commit=0 completed=0
for run in $(seq 1 "$kills"); do
  harvest "$run" &  # the background process becomes quarnel itself
  pid=$!
  # A moment within the run's length (and a little after, when it may already have ended).
  delay_us=$(( (RANDOM * 32768 + RANDOM) % ((whole_ms + whole_ms / 4) * 1000 + 1) ))
  sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -e "$project/.qcommit" ] && in_commit=$((in_commit + 1))
  # The next run in the folder.
  err=$(quarnel --folder "$project/Src/Missing" 2>&1 >/dev/null) || { echo "kill_sweep: the next run failed (kill $run): $err" >&2; ps -ef | grep -v grep | grep -- "$work" >&2; exit 1; }
  case "$err" in *"Completed the commit"*) completed=$((completed + 1)) ;; esac
  runs=$(cat "$project"/fragment_*.wxs | grep -o '<!-- run [0-9]* -->' | sort -u | wc -l)
  count=$(ls "$project"/fragment_*.wxs | wc -l)
  { [ "$runs" -eq 1 ] && [ "$count" -eq 20 ]; } || mixed=$((mixed + 1))
  left=$(find "$project" -maxdepth 1 \( -name '.qtmp-*' -o -name '.qcommit' \) | wc -l)
  temporary=$((temporary + left))
  living=$(pgrep -f -- "$project/Src" | wc -l || true)
  alive=$((alive + living))
  for p in $(pgrep -f -- "$project/Src" || true); do kill -9 "$p" 2>/dev/null || true; done
done

echo "kills: $kills (into the commit itself: $in_commit; commits completed by the next run: $completed)"
echo "mixed sets after the next run: $mixed"
echo "temporary files and commit records after the next run: $temporary"
echo "harvesters of killed runs alive after the next run: $alive"
