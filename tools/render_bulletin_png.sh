#!/bin/sh
# Renders the example game's colour bulletin to docs/example-bulletin.png
# with ansilove (Debian's package), as a caller's terminal would show it.
# Usage: tools/render_bulletin_png.sh
set -eu
cd "$(dirname "$0")/.."
command -v ansilove >/dev/null 2>&1 || {
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y -q ansilove || { apt-get update -q && apt-get install -y -q ansilove; }
  else echo "Please install ansilove (apt-get install ansilove)" >&2; exit 1; fi
}
make --no-print-directory demo >/dev/null
ansilove -q -c 80 -o docs/example-bulletin.png build/demo/bulletin.ans
echo "wrote docs/example-bulletin.png"
