#!/usr/bin/env bash
# scripts/check_includes.sh on a small tree: an include from a layer above, a cycle among
# the harvest core's units, a Qt header and windows.h where they do not belong are each
# named; the same tree without them passes.
#   check_includes_test.sh CHECK_INCLUDES_SCRIPT
set -uo pipefail
check=$(realpath "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "check_includes_test: $*" >&2; exit 1; }
mkdir -p "$tree"/{toolkit/qt,platform/windows,support,harvest,batch,tools/tallow,app,components,gallery}
echo '#include "toolkit/Types.h"' > "$tree/toolkit/Controls.h"
echo '#pragma once' > "$tree/toolkit/Types.h"
echo '#include "toolkit/Controls.h"' > "$tree/toolkit/Controls.cpp"
echo '#include <QWidget>' > "$tree/toolkit/qt/QtPeers.cpp"
echo '#include <windows.h>' > "$tree/platform/windows/Files.cpp"
echo '#include "platform/Paths.h"' > "$tree/support/CalcWorkUnit.cpp"
printf '#include "harvest/Names.h"\n#include "support/CalcWorkUnit.h"\n' > "$tree/harvest/Run.h"
echo '#include "platform/Paths.h"' > "$tree/harvest/Names.h"
echo '#include "harvest/Names.h"' > "$tree/harvest/Names.cpp"
printf '#include "harvest/Run.h"\n#include "batch/Options.h"\n' > "$tree/batch/Run.cpp"
echo '#include "harvest/Xml.h"' > "$tree/tools/tallow/tallow.cpp"
printf '#include "toolkit/Controls.h"\n#include "harvest/Run.h"\n' > "$tree/app/main.cpp"
output=$(bash "$check" "$tree") || fail "refused a tree whose includes point one way: $output"

echo '#include "harvest/Run.h"' >> "$tree/platform/windows/Files.cpp"       # from above
echo '#include "batch/Options.h"' >> "$tree/harvest/Names.h"               # from a front end
echo '#include "harvest/Run.h"' >> "$tree/harvest/Names.h"                 # a cycle
echo '#include <QString>' >> "$tree/harvest/Run.h"                         # Qt below the window
echo '#include <windows.h>' >> "$tree/batch/Run.cpp"                       # outside a backend
echo '#include "app/main.h"' >> "$tree/tools/tallow/tallow.cpp"            # another program
echo '#include <QWidget>' >> "$tree/toolkit/Controls.cpp"                  # Qt in a portable unit
echo '#include <QLabel>' > "$tree/gallery/Page.cpp"                        # Qt in the window's code
output=$(bash "$check" "$tree") && fail "passed a tree with includes against the layers: $output"
for expected in "platform/windows/Files.cpp:2:#include \"harvest/Run.h\"" "harvest/Names.h:2:#include \"batch/Options.h\"" \
  "harvest/Run.h:3:#include <QString>" "batch/Run.cpp:3:#include <windows.h>" \
  "tools/tallow/tallow.cpp:2:#include \"app/main.h\"" "the harvest core's includes form a cycle" \
  "portable toolkit files include a window system's header: Controls.cpp" "gallery/Page.cpp:1:#include <QLabel>"; do
  grep -qF "$expected" <<<"$output" || fail "did not name $expected in: $output"
done
echo "check_includes_test: 2 passed, 0 failed"
