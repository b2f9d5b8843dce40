# Sourced by scripts/run.sh and scripts/run-demo.sh: whether an X server answers on $DISPLAY.
# DOSBox given a DISPLAY with no server behind it falls back to an output nobody sees and waits
# there for keys, so the scripts ask first. xdpyinfo (x11-utils) asks the server itself; without
# it, the server's socket (":N") or its TCP port ("host:N") has to be there.
x_display_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null; then
    timeout 5 xdpyinfo >/dev/null 2>&1
    return
  fi
  local host="${DISPLAY%%:*}" number="${DISPLAY#*:}"
  number="${number%%.*}"
  case "$number" in '' | *[!0-9]*) return 1 ;; esac
  case "$host" in
    "" | unix) [ -S "/tmp/.X11-unix/X$number" ] ;;
    *) timeout 2 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null ;;
  esac
}
