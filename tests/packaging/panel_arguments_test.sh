#!/usr/bin/env bash
# korvelin-panel's --help, --version and argument mistakes answer where there is
# no display at all (a GUI program aborts in Qt's platform plugin there), and
# Qt's own options still count as options.
#
#   panel_arguments_test.sh PATH/TO/korvelin-panel VERSION
set -uo pipefail
panel="$1"
version="${2//./\\.}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# case <expected status> <stdout must match (grep -E, or "-" for empty)>
#      <stderr must match (or "-" for empty)> -- <arguments...>
case_() {
  local want_status="$1" want_out="$2" want_err="$3" status
  shift 4
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME "${with_env[@]}" \
    "$panel" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  local problem=""
  [ "$status" -eq "$want_status" ] || problem+=" status $status, not $want_status;"
  if [ "$want_out" = "-" ]; then
    [ ! -s "$work/out" ] || problem+=" something on stdout;"
  else
    grep -Eq -- "$want_out" "$work/out" || problem+=" stdout lacks /$want_out/;"
  fi
  if [ "$want_err" = "-" ]; then
    [ ! -s "$work/err" ] || problem+=" something on stderr;"
  else
    grep -Eq -- "$want_err" "$work/err" || problem+=" stderr lacks /$want_err/;"
  fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAIL korvelin-panel $*:$problem"
    sed 's/^/  stdout: /' "$work/out" | head -5
    sed 's/^/  stderr: /' "$work/err" | head -8
  else
    echo "ok   korvelin-panel $* -> $status"
  fi
}

with_env=()
usage='^Usage: korvelin-panel \[--demo\]'
case_ 0 "$usage" - -- --help
case_ 0 "$usage" - -- -h
case_ 0 '^  --demo ' - -- --help
case_ 0 "$usage" - -- --demo --help
# Qt's options and their values are stepped over, not taken for mistakes.
case_ 0 "$usage" - -- -platform xcb -style fusion -reverse --help
case_ 0 "$usage" - -- --style=fusion -qwindowtitle "Studio A" --help
case_ 0 "^korvelin-panel $version\$" - -- --version
case_ 0 "^korvelin-panel $version\$" - -- -v
case_ 2 - '^korvelin-panel: unknown option --no-such-option$' -- --no-such-option
case_ 2 - "$usage" -- --no-such-option
case_ 2 - '^korvelin-panel: unknown option --demo=yes$' -- --demo=yes
case_ 2 - '^korvelin-panel: unknown option -x$' -- --demo -x
case_ 2 - '^korvelin-panel: unexpected argument "extra"$' -- extra
case_ 2 - '^korvelin-panel: unexpected argument "extra"$' -- -style fusion extra

# With a display (offscreen here), an option of another platform's plugin that
# Qt does not take is still a mistake, said before any window opens.
with_env=(QT_QPA_PLATFORM=offscreen "XDG_RUNTIME_DIR=$work")
chmod 700 "$work"
case_ 2 - '^korvelin-panel: option -display is not taken here$' -- -display :0

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
