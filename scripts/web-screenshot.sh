#!/usr/bin/env bash
# Makes the README's picture of the web panel: starts a simulated switcher and
# multiviewer, the gateway with its web panel in front of them (on free loopback
# ports), gives the switcher a few names and routes, and has headless Chromium
# take the whole page into docs/screenshots/web-panel.png.
#
#   bash scripts/web-screenshot.sh          # KV_BUILD_DIR picks the build (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

build="${KV_BUILD_DIR:-build}"
out="$root/docs/screenshots/web-panel.png"
# Debian's Selenium is the system interpreter's, whatever python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)"

scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target korvelin-gateway korvelin-sim -j"$(nproc)"
mkdir -p "$(dirname "$out")"

work="$(mktemp -d)"
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ $status -ne 0 ]; then
    for log in "$work"/*.log; do
      [ -f "$log" ] && { echo "--- $log:" >&2; cat "$log" >&2; }
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  "$python" -c 'import socket, sys
s = socket.socket(socket.AF_INET, getattr(socket, sys.argv[1]))
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' "$1"
}
device_port="$(free_port SOCK_DGRAM)"
router_port="$(free_port SOCK_STREAM)"
web_port="$(free_port SOCK_STREAM)"

cat >"$work/matrix.state" <<'EOF'
device = matrix
name = STUDIO A
route = 1 2 3 3 5 7 7 8
EOF
cat >"$work/gallery.state" <<'EOF'
device = multiviewer
name = GALLERY
window_count = 16
window_source = 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8
umd.1 = CAM 1
umd.2 = CAM 2
umd.3 = 舞台 左
umd.4 = 舞台 右
umd.5 = GFX
umd.6 = PLAYOUT
umd.7 = REMOTE
umd.8 = CLEAN
umd_text_color = 7
umd_back_color = 0 0 2 2 0 0 4 0 0 0 0 0 0 0 0 0
EOF
"$build/sim/korvelin-sim" --matrix --state "$work/matrix.state" --udp "127.0.0.1:$device_port" \
  --device --multiviewer --state "$work/gallery.state" --udp "127.0.0.2:$device_port" \
  >"$work/sim.log" 2>&1 &
pids+=($!)

cat >"$work/gateway.json" <<EOF
{
  "switchers": [{"name": "studio-router", "ip": "127.0.0.1", "router_port": $router_port,
                 "model_name": "8x8 matrix switcher", "read_back_interval_ms": 1000}],
  "multiviewers": [{"name": "gallery", "ip": "127.0.0.2"}],
  "local_port": 0, "device_port": $device_port,
  "web": {"enabled": true, "port": $web_port, "page_dir": "$root/web"}
}
EOF
"$build/gateway/korvelin-gateway" --config "$work/gateway.json" >"$work/gateway.log" 2>&1 &
pids+=($!)

# The switcher has no names of its own: the gateway keeps them, set here as a
# router client would.
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$router_port") 2>/dev/null && break
  sleep 0.1
done
exec 3<>"/dev/tcp/127.0.0.1/$router_port"
printf 'INPUT LABELS:\n0 CAM 1\n1 CAM 2\n2 STAGE L\n3 STAGE R\n4 GFX\n5 PLAYOUT\n6 REMOTE\n7 CLEAN\n\n' >&3
printf 'OUTPUT LABELS:\n0 PGM\n1 PVW\n2 MON 1\n3 MON 2\n4 REC\n5 STREAM\n6 WALL\n7 AUX\n\n' >&3
printf 'VIDEO OUTPUT LOCKS:\n4 O\n\n' >&3
sleep 0.5

"$python" - "http://127.0.0.1:$web_port/" "$out" <<'EOF'
import os
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

url, out = sys.argv[1], sys.argv[2]
options = webdriver.ChromeOptions()
for arg in ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--hide-scrollbars",
            "--window-size=1100,900", "--force-device-scale-factor=1"]:
    options.add_argument(arg)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    driver.get(url)
    ready = "return document.querySelectorAll('section.switcher button.xp[aria-pressed=\"true\"]').length === 8 && [...document.querySelectorAll('input.umd')].some(f => f.value)"
    end = time.monotonic() + 30
    while not driver.execute_script(ready):
        if time.monotonic() > end:
            sys.exit("the page never showed the devices' state:\n" +
                     driver.find_element("tag name", "body").text)
        time.sleep(0.2)
    # A picked crosspoint, to show preselect in the picture.
    driver.find_element("css selector", "section.switcher button.mode").click()
    driver.find_element("css selector", 'button.xp[data-output="2"][data-input="5"]').click()
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 1100, "height": height, "deviceScaleFactor": 1,
                            "mobile": False})
    time.sleep(0.3)
    driver.save_screenshot(out)
finally:
    driver.quit()
EOF
echo "wrote $out"
