#!/usr/bin/env bash
# Runs one GUI test on an X server of its own: tests running side by side on a
# shared display take each other's focus, so a window could wait for activation
# in vain. Xvfb picks a free display number itself and reports it when ready.
# TEST_WM=openbox runs the test on a desktop as users have one: openbox manages
# the screen (focus, stacking, close requests) before the test starts.
set -euo pipefail
dir=$(mktemp -d)
mkfifo "$dir/ready" "$dir/managing"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/ready" >"$dir/log" 2>&1 &
server=$!
wm=
stop() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  [ -z "$wm" ] || wait "$wm" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
# No clock of its own: a loaded machine may take long to start Xvfb, and the
# test command's hang guard ends a start that never comes. An Xvfb that exits
# closes the pipe, which ends the wait at once.
if ! read -r display <"$dir/ready"; then
  cat "$dir/log" >&2
  echo "own-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
case "${TEST_WM:-}" in
  "" | none) ;;
  openbox)
    # Openbox runs its startup command once it manages the screen. It holds
    # the pipe open itself, so one that dies first ends the wait at once.
    openbox --sm-disable --startup "sh -c 'echo up > \"$dir/managing\"'" 4>"$dir/managing" >"$dir/wm.log" 2>&1 &
    wm=$!
    if ! read -r _ <"$dir/managing"; then
      cat "$dir/wm.log" >&2
      echo "own-display: openbox did not start" >&2
      exit 1
    fi
    ;;
  *)
    echo "own-display: unknown TEST_WM '$TEST_WM'" >&2
    exit 1
    ;;
esac
status=0
"$@" || status=$?
exit "$status"
