#!/usr/bin/env bash
# Checks the .deb packages CPack made in a build folder, without installing
# them: what each holds and declares, that the cli package needs no window system
# or fonts, that the manual pages render without warnings and name every command
# the tool lists, that the bash completion parses and completes with the
# packaged tool, and (where lintian is installed) that lintian is content.
#
#   deb_check.sh BUILD_DIR       # after `cpack -G DEB` there
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
ok() { echo "ok   $*"; }

shopt -s nullglob
cli_debs=("$build"/korvelin-cli_*.deb)
panel_debs=("$build"/korvelin-matrix-control_*.deb)
gateway_debs=("$build"/korvelin-gateway_*.deb)
shopt -u nullglob
if [ ${#cli_debs[@]} -ne 1 ]; then
  echo "FAIL want one korvelin-cli_*.deb in $build, found ${#cli_debs[@]}"
  exit 1
fi
cli_deb="${cli_debs[0]}"
panel_deb=""
[ ${#panel_debs[@]} -eq 1 ] && panel_deb="${panel_debs[0]}"
gateway_deb=""
[ ${#gateway_debs[@]} -eq 1 ] && gateway_deb="${gateway_debs[0]}"

# has_depends <deb> <package>: the Depends field names the package (any version).
has_depends() {
  [[ ", $(dpkg-deb -f "$1" Depends)," =~ ,\ ($2)[\ ,] ]]
}

# --- korvelin-cli: the tool, the simulator and their documents, without Widgets.
cli_contents="$(dpkg-deb -c "$cli_deb" | awk '{print $6}')"
for path in ./usr/bin/korvelin-cli ./usr/bin/korvelin-sim \
            ./usr/share/man/man1/korvelin-cli.1.gz ./usr/share/man/man1/korvelin-sim.1.gz \
            ./usr/share/bash-completion/completions/korvelin-cli \
            ./usr/share/doc/korvelin-cli/copyright ./usr/share/doc/korvelin-cli/changelog.gz \
            ./usr/share/doc/korvelin-cli/cli.md; do
  if grep -qxF "$path" <<<"$cli_contents"; then
    ok "korvelin-cli holds $path"
  else
    fail "korvelin-cli lacks $path"
  fi
done
if grep -q 'korvelin-panel' <<<"$cli_contents"; then
  fail "korvelin-cli holds the panel: $(grep korvelin-panel <<<"$cli_contents" | tr '\n' ' ')"
fi
cli_depends="$(dpkg-deb -f "$cli_deb" Depends)"
echo "     korvelin-cli Depends: $cli_depends"
for package in libqt6core6 libqt6network6 libqt6serialport6; do
  has_depends "$cli_deb" "$package" || fail "korvelin-cli does not depend on $package"
done
# Of Qt, only Core, Network and SerialPort.
while read -r package; do
  case "$package" in
    libqt6core6 | libqt6network6 | libqt6serialport6 | "") ;;
    *) fail "korvelin-cli depends on $package" ;;
  esac
done < <(grep -oE 'libqt6[a-z0-9-]*' <<<"$cli_depends")
for package in qt6-qpa-plugins 'fonts-[a-z0-9-]+' \
               'libx[a-z0-9-]+' 'libgl[a-z0-9-]*' korvelin-matrix-control; do
  if has_depends "$cli_deb" "$package"; then
    fail "korvelin-cli depends on ${BASH_REMATCH[1]}"
  fi
done

# --- the panel's package, when this build has a panel.
if [ -n "$panel_deb" ]; then
  panel_contents="$(dpkg-deb -c "$panel_deb" | awk '{print $6}')"
  for path in ./usr/bin/korvelin-panel ./usr/share/applications/korvelin-panel.desktop \
              ./usr/share/icons/hicolor/scalable/apps/korvelin-panel.svg \
              ./usr/share/man/man1/korvelin-panel.1.gz \
              ./usr/share/doc/korvelin-matrix-control/copyright \
              ./usr/share/doc/korvelin-matrix-control/changelog.gz; do
    if grep -qxF "$path" <<<"$panel_contents"; then
      ok "korvelin-matrix-control holds $path"
    else
      fail "korvelin-matrix-control lacks $path"
    fi
  done
  # No file belongs to both (dpkg refuses to install a package over another's file).
  both="$(comm -12 <(grep -v '/$' <<<"$cli_contents" | sort) \
                   <(grep -v '/$' <<<"$panel_contents" | sort))"
  [ -z "$both" ] || fail "files in both packages: $both"
  version="$(dpkg-deb -f "$cli_deb" Version)"
  [[ ", $(dpkg-deb -f "$panel_deb" Depends)," == *", korvelin-cli (= $version),"* ]] ||
    fail "korvelin-matrix-control does not depend on korvelin-cli (= $version)"
  for package in libqt6widgets6 qt6-qpa-plugins fonts-noto-cjk; do
    has_depends "$panel_deb" "$package" || fail "korvelin-matrix-control does not depend on $package"
  done
fi

# --- the gateway's package, when this build has the gateway: the service, its
# page, guide, sample and a unit nothing enables; no window system.
if [ -n "$gateway_deb" ]; then
  gateway_contents="$(dpkg-deb -c "$gateway_deb" | awk '{print $6}')"
  for path in ./usr/bin/korvelin-gateway ./usr/share/man/man1/korvelin-gateway.1.gz \
              ./usr/share/korvelin-gateway/web/index.html ./usr/share/korvelin-gateway/web/app.js \
              ./usr/share/korvelin-gateway/web/style.css \
              ./usr/share/doc/korvelin-gateway/korvelin-gateway.json \
              ./usr/share/doc/korvelin-gateway/gateway.md \
              ./usr/share/doc/korvelin-gateway/copyright ./usr/share/doc/korvelin-gateway/changelog.gz \
              ./lib/systemd/system/korvelin-gateway.service; do
    if grep -qxF "$path" <<<"$gateway_contents"; then
      ok "korvelin-gateway holds $path"
    else
      fail "korvelin-gateway lacks $path"
    fi
  done
  if grep -q '/etc/systemd/system/.*wants' <<<"$gateway_contents" ||
     [ -n "$(dpkg-deb --ctrl-tarfile "$gateway_deb" | tar -t 2>/dev/null | grep -E 'postinst')" ]; then
    fail "korvelin-gateway enables its unit"
  else
    ok "korvelin-gateway's unit stays disabled"
  fi
  for package in libqt6httpserver6 libqt6websockets6; do
    has_depends "$gateway_deb" "$package" || fail "korvelin-gateway does not depend on $package"
  done
  for package in libqt6widgets6 libqt6gui6 qt6-qpa-plugins 'fonts-[a-z0-9-]+'; do
    if has_depends "$gateway_deb" "$package"; then
      fail "korvelin-gateway depends on ${BASH_REMATCH[1]}"
    fi
  done
  both="$(comm -12 <(grep -v '/$' <<<"$cli_contents" | sort) \
                   <(grep -v '/$' <<<"$gateway_contents" | sort))"
  [ -z "$both" ] || fail "files in korvelin-cli and korvelin-gateway: $both"
fi

# --- the files themselves.
mkdir -p "$work/root"
dpkg-deb -x "$cli_deb" "$work/root"
[ -n "$panel_deb" ] && dpkg-deb -x "$panel_deb" "$work/root"
[ -n "$gateway_deb" ] && dpkg-deb -x "$gateway_deb" "$work/root"
root="$work/root"

# Compressed as Debian keeps them: gzip -9n (no name, no time, best compression).
gzipped=("$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/doc/*/changelog.gz)
for file in "${gzipped[@]}"; do
  name="${file#"$root"}"
  if ! gzip -t "$file" 2>/dev/null; then
    fail "$name is not gzip"
    continue
  fi
  # Bytes 3 (flags), 4-7 (time) and 8 (XFL: 2 for the best compression).
  read -r flags t0 t1 t2 t3 xfl < <(od -An -tu1 -j3 -N6 "$file")
  if (((flags & 8) != 0 || t0 + t1 + t2 + t3 != 0 || xfl != 2)); then
    fail "$name is not gzip -9n (flags $flags, time bytes $t0 $t1 $t2 $t3, xfl $xfl)"
  else
    ok "$name is gzip -9n"
  fi
done

for copyright in "$root"/usr/share/doc/*/copyright; do
  head -n1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "${copyright#"$root"} is not in the machine-readable format"
done
version="$(dpkg-deb -f "$cli_deb" Version)"
for changelog in "$root"/usr/share/doc/*/changelog.gz; do
  first="$(gzip -dc "$changelog" | head -n1)"
  [[ $first == "korvelin-matrix-control ($version) "* ]] ||
    fail "${changelog#"$root"} starts \"$first\", not the package's version $version"
  if command -v dpkg-parsechangelog >/dev/null; then
    gzip -dc "$changelog" >"$work/changelog"
    dpkg-parsechangelog -l "$work/changelog" >/dev/null 2>"$work/parse.err" ||
      fail "${changelog#"$root"} does not parse: $(cat "$work/parse.err")"
  fi
done

# The tool as packaged: its --help points to the reference the package holds.
tool="$root/usr/bin/korvelin-cli"
help="$("$tool" --help 2>&1)"
grep -qF /usr/share/doc/korvelin-cli/cli.md <<<"$help" ||
  fail "korvelin-cli --help does not point to /usr/share/doc/korvelin-cli/cli.md"
# Its commands, as --help lists them ("matrix route", "multiviewer state").
commands="$(awk '/^Commands/ {on = 1; next} on && /^$/ {exit}
                 on && /^  [a-z]/ {line = ""; for (i = 1; i <= NF; i++) {
                   if ($i !~ /^[a-z][a-z0-9-]*$/) break; line = line (line == "" ? "" : " ") $i }
                   print line}' <<<"$help")"
[ -n "$commands" ] || fail "korvelin-cli --help lists no commands"

# Manual pages: each renders without a warning, and the tool's names every command.
if command -v man >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    name="$(basename "$page" .1.gz)"
    LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err"
    if [ -s "$work/$name.err" ]; then
      fail "man $name warns: $(head -c 400 "$work/$name.err")"
    elif ! grep -q "^NAME" "$work/$name.txt" || ! grep -q "^ *$name - " "$work/$name.txt"; then
      fail "man $name renders without its NAME line"
    else
      ok "man $name renders without warnings"
    fi
  done
  if [ -f "$work/korvelin-cli.txt" ]; then
    missing=()
    while read -r command; do
      [ -n "$command" ] || continue
      short="${command/#multiviewer /mv }"
      grep -qE "^ {7}([^ ].*, )?(${command}|${short})( |,|$)" "$work/korvelin-cli.txt" || missing+=("$command")
    done <<<"$commands"
    if [ ${#missing[@]} -eq 0 ]; then
      ok "man korvelin-cli names all $(wc -l <<<"$commands") commands"
    else
      fail "man korvelin-cli does not name: ${missing[*]}"
    fi
    # ... and every option a command's --help lists.
    missing=()
    options="$(while read -r command; do
                 # shellcheck disable=SC2086  # the command's words are words
                 "$tool" $command --help 2>/dev/null
               done <<<"$commands" |
               grep -oE -- '^ +(-[a-zA-Z], )?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z][a-z0-9-]*' |
               sort -u)"
    while read -r option; do
      grep -qE -- "(^|[^a-z-])${option}([^a-z-]|$)" "$work/korvelin-cli.txt" || missing+=("$option")
    done <<<"$options"
    if [ -z "$options" ]; then
      fail "korvelin-cli's commands list no options"
    elif [ ${#missing[@]} -eq 0 ]; then
      ok "man korvelin-cli names all $(wc -l <<<"$options") options"
    else
      fail "man korvelin-cli does not name: ${missing[*]}"
    fi
  fi
  # The simulator's page names every option of its --help.
  if [ -f "$work/korvelin-sim.txt" ]; then
    missing=()
    sim_options="$("$root/usr/bin/korvelin-sim" --help 2>/dev/null |
                   grep -oE -- '^ +--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)"
    while read -r option; do
      grep -qE -- "(^|[^a-z-])${option}([^a-z-]|$)" "$work/korvelin-sim.txt" || missing+=("$option")
    done <<<"$sim_options"
    if [ -z "$sim_options" ]; then
      fail "korvelin-sim --help lists no options"
    elif [ ${#missing[@]} -eq 0 ]; then
      ok "man korvelin-sim names all $(wc -l <<<"$sim_options") options"
    else
      fail "man korvelin-sim does not name: ${missing[*]}"
    fi
  fi
else
  echo "skip man pages: no man here"
fi

# The completion parses, and completes commands and options with the packaged tool.
completion="$root/usr/share/bash-completion/completions/korvelin-cli"
if bash -n "$completion" 2>"$work/bash-n.err"; then
  ok "bash -n on the completion"
else
  fail "the completion does not parse: $(cat "$work/bash-n.err")"
fi
# complete <expected words (grep -E, each)> -- <words on the command line...>
complete_case() {
  local want=() word
  while [ "$1" != "--" ]; do want+=("$1"); shift; done
  shift
  local got
  got="$(bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
                  _korvelin_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" 2>&1)"
  for word in "${want[@]}"; do
    if ! grep -qxE -- "$word" <<<"$got"; then
      fail "completing '${*:2}' offers no $word (offered: $(tr '\n' ' ' <<<"$got"))"
      return
    fi
  done
  ok "completing '${*:2}' offers ${want[*]}"
}
first_words="$(cut -d' ' -f1 <<<"$commands" | sort -u)"
# shellcheck disable=SC2086
complete_case $first_words help -- "$tool" ""
complete_case matrix -- "$tool" ma
complete_case routes route restore -- "$tool" matrix ""
complete_case state layout -- "$tool" mv ""
complete_case --ip --json --serial -- "$tool" mv layout 4 --
complete_case on off -- "$tool" mv border ""
complete_case 9600 115200 -- "$tool" matrix routes --baud ""

# Debian's own checker, where it is installed (about 2 s): no error or warning.
if command -v lintian >/dev/null; then
  if lintian --fail-on error,warning "$cli_deb" ${panel_deb:+"$panel_deb"} ${gateway_deb:+"$gateway_deb"} >"$work/lintian.txt" 2>&1
  then
    ok "lintian finds no error or warning"
  else
    fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.txt" | head -n 20 | tr '\n' ';')"
  fi
else
  echo "skip lintian: not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "deb_check: $failures problem(s)"
  exit 1
fi
echo "deb_check: both packages as they should be"
