#!/usr/bin/env bash
# Checks that the toolkit's includes point one way: no cycle among its units (a header
# and its source count as one), and the forms, the top of the toolkit, included by no
# toolkit file below them. Exits non-zero naming what is wrong.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/toolkit" || exit 1
status=0
edges=$(for f in *.h *.cpp; do
  unit=${f%.*}
  grep -o '^#include "toolkit/[A-Za-z0-9_]*\.h"' "$f" | sed 's|.*toolkit/||; s|\.h"$||' |
    while read -r used; do [ "$used" != "$unit" ] && echo "$unit $used"; done
done)
if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "check_includes: the toolkit's includes form a cycle:"
  printf '%s\n' "$loops" | sed 's/^tsort: /  /'
  status=1
fi
below=$(grep -l '^#include "toolkit/Forms.h"' *.h *.cpp | grep -v -x -E 'Forms\.(h|cpp)')
if [ -n "$below" ]; then
  echo "check_includes: toolkit files below the forms include Forms.h:" $below
  status=1
fi
[ $status -eq 0 ] && echo "check_includes: the toolkit's includes point one way"
exit $status
