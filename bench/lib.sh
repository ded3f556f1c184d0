# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034  # bin, rounds and files are the sourcing script's
# What the timed scripts of bench/ share, sourced by them after they set bin (the folder
# of the programs): the checks of the programs and the options, the clock, the median and
# the ratio. Messages begin with the sourcing script's name.
bench=$(basename "$0" .sh)

# Exits unless each PROGRAM is in $bin.
bench_need() {
  local program
  for program; do
    [ -x "$bin/$program" ] || { echo "$bench: $bin/$program is missing (bash scripts/build.sh normal)" >&2; exit 1; }
  done
}

# Reads the options --rounds N and --files N into rounds and files (the defaults set before);
# exits on any other.
bench_rounds_files() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --rounds) rounds=$2; shift 2 ;;
      --files) files=$2; shift 2 ;;
      *) echo "$bench: unknown argument $1" >&2; exit 2 ;;
    esac
  done
}

# The clock in nanoseconds.
now() { date +%s%N; }
# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# A / B to three places (0 where B is not above 0).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
