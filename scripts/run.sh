#!/usr/bin/env bash
# Builds Quarnel if needed and opens its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" normal >/dev/null
gui="$root/build/normal/bin/QuarnelGui"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  cat >&2 <<MSG
Quarnel is built ($gui), but this session has no display to open its window on.
Start it under a virtual display instead:
  xvfb-run -a -s "-screen 0 1280x1024x24" "$gui"
or run the batch program without a window: $root/build/normal/bin/quarnel --help
MSG
  exit 1
fi
exec "$gui" "$@"
