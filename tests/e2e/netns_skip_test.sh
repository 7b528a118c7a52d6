#!/usr/bin/env bash
# The namespace test where namespaces can be made but not entered (a chroot, a
# container without the rights): it must report a skip with the reason, never a
# failure. An `ip` of our own stands in for the real one, so nothing is made.
#
# usage: netns_skip_test.sh <netns_search.sh> <korvelin-sim> <korvelin-cli>
set -u
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: the namespace test stops earlier without root"; exit 77; }

fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
cat > "$fake/ip" <<'IP'
#!/bin/sh
# Namespaces are made and removed, never entered.
if [ "$1" = netns ] && [ "$2" = exec ]; then
  echo "mount --make-rslave / failed: Permission denied" >&2
  exit 1
fi
exit 0
IP
chmod +x "$fake/ip"

out="$(PATH="$fake:$PATH" "$@" 2>&1)"
rc=$?
echo "$out"
[ "$rc" -eq 77 ] || { echo "expected exit 77 (skipped), got $rc"; exit 1; }
grep -q "mount --make-rslave / failed" <<<"$out" || { echo "the skip does not say why"; exit 1; }
echo "skipped as it should"
