#!/bin/sh
# Runs a command with an X display of its own: a fresh Xvfb (it picks a free
# display number itself, so parallel tests do not collide) at 1920x1080.
# Without Xvfb, or when it does not start, the command runs as it is, and
# the tests that need a display skip.
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
numfile=$(mktemp)
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$numfile" 2>/dev/null &
xpid=$!
i=0
while [ ! -s "$numfile" ] && [ $i -lt 200 ]; do
  if ! kill -0 $xpid 2>/dev/null; then break; fi
  sleep 0.05
  i=$((i + 1))
done
num=$(cat "$numfile")
rm -f "$numfile"
if [ -z "$num" ]; then
  kill $xpid 2>/dev/null
  exec "$@"
fi
DISPLAY=":$num" SDL_VIDEODRIVER=x11 "$@"
rc=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
exit $rc
