# Sourced by install.sh and uninstall.sh: stage_install BUILD STAGE installs
# the build into the empty folder STAGE. Run as root on a build that
# belongs to someone else (sudo make install), it installs as the build's
# owner, so that root writes nothing into the build folder (cmake --install
# records what it installed there).
stage_install() {
  owner=$(stat -c %u "$1")
  if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
    chown "$owner:$(stat -c %g "$1")" "$2"
    setpriv --reuid="$owner" --regid="$(stat -c %g "$1")" --clear-groups \
      cmake --install "$1" --prefix "$2" >/dev/null
  else
    cmake --install "$1" --prefix "$2" >/dev/null
  fi
}
