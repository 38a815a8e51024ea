#!/usr/bin/env bash
# Sets up, builds and starts Quorvane. Without a display it starts the program
# under Xvfb and says how to look at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/bin/quorvane"
fi

display=:77
echo "No display: starting Quorvane on the virtual display $display (Xvfb)."
echo "Look at it with:  DISPLAY=$display import -window root shot.png   (imagemagick)"
echo "              or:  xwd -root -display $display | convert xwd:- shot.png"
echo "Stop it with Ctrl-C."
exec xvfb-run --server-num=77 --server-args="-screen 0 1280x800x24" "$root/build/bin/quorvane"
