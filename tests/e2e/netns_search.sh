#!/usr/bin/env bash
# End to end with the protocol's real defaults: a simulated matrix switcher on
# 0.0.0.0:7000 in one network namespace, a network search broadcasting to
# 255.255.255.255:7000 from another, joined by a veth pair. All traffic stays
# inside the two namespaces this script makes and removes.
#
# usage: netns_search.sh <korvelin-sim> <korvelin-cli>
# Exits 77 (skipped) where namespaces cannot be made (not root, no iproute2) or
# made but not entered (a chroot or a container without the rights, where
# `ip netns exec` fails with "mount --make-rslave / failed").
set -u
sim="$1"
cli="$2"

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "iproute2 (ip) is not installed"

ctl="kv-ctl-$$"
dev="kv-dev-$$"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  ip netns del "$ctl" 2>/dev/null
  ip netns del "$dev" 2>/dev/null
}
trap cleanup EXIT

ip netns add "$ctl" || skip "cannot create a network namespace here"
ip netns add "$dev" || skip "cannot create a second network namespace"
if ! entered="$(ip netns exec "$ctl" true 2>&1)"; then
  skip "cannot enter a network namespace here: ${entered:-ip netns exec failed}"
fi
set -e
ip link add veth-c$$ netns "$ctl" type veth peer name veth-d$$ netns "$dev"
ip -n "$ctl" addr add 192.168.77.1/24 dev veth-c$$
ip -n "$dev" addr add 192.168.77.2/24 dev veth-d$$
for ns in "$ctl" "$dev"; do ip -n "$ns" link set lo up; done
ip -n "$ctl" link set veth-c$$ up
ip -n "$dev" link set veth-d$$ up
# The limited broadcast follows the default route: inside this namespace that is the veth.
ip -n "$ctl" route add default dev veth-c$$
ip -n "$dev" route add default dev veth-d$$

ip netns exec "$dev" "$sim" --matrix --type 0x82 --number 3 --name AB --udp 0.0.0.0:7000 --log \
  > "/tmp/kv-netns-sim-$$.log" 2>&1 &
sim_pid=$!
sleep 0.5
kill -0 "$sim_pid" || { cat "/tmp/kv-netns-sim-$$.log"; echo "simulator did not start"; exit 1; }

out="$(ip netns exec "$ctl" "$cli" scan --quiet)" || true
echo "$out"
expected=$'AB_192.168.77.2\nConnected - 1 '
if [ "$out" != "$expected" ]; then
  echo "expected:"; echo "$expected"
  echo "simulator log:"; cat "/tmp/kv-netns-sim-$$.log"
  rm -f "/tmp/kv-netns-sim-$$.log"
  exit 1
fi
grep -q "A5 6C 14 00 81 FF 01 00 00 00 00 00 00 00 00 00 FF A5 03 AE" "/tmp/kv-netns-sim-$$.log" || {
  echo "the simulator did not log the discovery request"; cat "/tmp/kv-netns-sim-$$.log"; exit 1; }
rm -f "/tmp/kv-netns-sim-$$.log"
