#!/usr/bin/env bash
# Checks that the includes point one way. The toolkit: no cycle among its units (a header
# and its source count as one), and the forms, the top of the toolkit, included by no
# toolkit file below them. The project's layers, platform -> support -> harvest ->
# {app, batch, tools}: each folder includes only its own and those below it, no cycle
# among the harvest core's units, no Qt header in the programs' layers without a window,
# and windows.h only in a Windows backend; the window's code (the toolkit outside its
# backends, app, components, gallery) includes neither. Exits non-zero naming what is wrong.
#   check_includes.sh [ROOT]    (ROOT: the tree to check, the repository by default)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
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
# Every unit of the toolkit is portable: Qt and windows.h only in its backends (toolkit/qt,
# toolkit/win32), which the controls reach through NativePeer.h.
system=$(grep -l -E '^#include <(Q[A-Za-z]*|windows\.h)>|Q_OBJECT' *.h *.cpp)
if [ -n "$system" ]; then
  echo "check_includes: portable toolkit files include a window system's header:" $system
  status=1
fi
[ $status -eq 0 ] && echo "check_includes: the toolkit's includes point one way"

cd "$root" || exit 1
layers=0
# The files of a folder (and below) that include a project header outside the folders allowed.
outside() {
  local folder=$1 allowed=$2
  grep -rnoE '^#include "[A-Za-z0-9_]+/[^"]+"' "$folder" --include='*.h' --include='*.cpp' --include='*.inc' |
    grep -vE "#include \"($allowed)/" || true
}
report() {
  if [ -n "$2" ]; then
    echo "check_includes: $1:"
    printf '%s\n' "$2" | sed 's/^/  /'
    layers=1
  fi
}
report "platform/ includes from above it" "$(outside platform platform)"
report "support/'s units without a window include from above them" \
  "$(for f in support/CalcWorkUnit.* support/FileWorkUnit.*; do [ -f "$f" ] && outside "$f" 'platform|support'; done)"
report "harvest/ includes from above it" "$(outside harvest 'platform|support|harvest')"
for front in batch tools; do
  report "$front/ includes from beside or above it" "$(outside $front "platform|support|harvest|$front")"
done
report "app/ includes another program's folder" "$(outside app 'platform|support|harvest|toolkit|components|resources|app')"
report "a window system's header in the window's portable code" \
  "$(grep -rnE '^#include <(Q[A-Za-z]*|windows\.h)>' app components gallery --include='*.h' --include='*.cpp' --include='*.inc' || true)"
report "a Qt header below the window" \
  "$(grep -rnE '^#include <Q' platform harvest batch tools --include='*.h' --include='*.cpp' --include='*.inc' || true)"
report "windows.h outside a Windows backend" \
  "$(grep -rnE '^#include <windows\.h>' platform harvest support batch tools --include='*.h' --include='*.cpp' --include='*.inc' |
    grep -v '^platform/windows/' || true)"
edges=$(cd harvest && for f in *.h *.cpp; do
  unit=${f%.*}
  grep -o '^#include "harvest/[A-Za-z0-9_]*\.h"' "$f" | sed 's|.*harvest/||; s|\.h"$||' |
    while read -r used; do [ "$used" != "$unit" ] && echo "$unit $used"; done
done)
if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  report "the harvest core's includes form a cycle" "$(printf '%s\n' "$loops" | sed 's/^tsort: //')"
fi
[ $layers -eq 0 ] && echo "check_includes: platform -> support -> harvest -> {app, batch, tools} point one way"
[ $layers -eq 0 ] || status=1
exit $status
