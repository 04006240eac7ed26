#!/bin/sh
# Renders the example game's web page to docs/example-page.png with
# headless Chromium (Debian's package), as a visitor's browser shows it.
# Usage: tools/render_page_png.sh
set -eu
cd "$(dirname "$0")/.."
browser=$(command -v chromium || command -v chromium-browser) || {
  echo "Please install chromium (apt-get install chromium)" >&2
  exit 1
}
make --no-print-directory demo >/dev/null
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
"$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --hide-scrollbars --window-size=760,1580 \
  --screenshot="$(pwd)/docs/example-page.png" \
  "file://$(pwd)/build/demo/bulletin.html" 2>/dev/null
echo "wrote docs/example-page.png"
