"""The web panel's test rig: korvelin-sim as the devices, korvelin-gateway with
its web front end on free loopback ports, headless Chromium through Selenium,
and plain sockets for the router protocol and for a hand-made WebSocket."""

import base64
import json
import os
import re
import secrets
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

SKIP = 77


class Programs:
    gateway = ""
    sim = ""
    cli = ""
    page_dir = ""


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(done, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = done()
        if value:
            return value
        time.sleep(step)
    return done()


class Lines:
    """A child's output read line by line on a thread of its own."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            with self.lock:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def snapshot(self):
        with self.lock:
            return list(self.lines)


def umd_frame_hex(window, text, device_type=0xA1, number=1, link=1):
    """The multiviewer's UMD text frame, built here from the wire format itself."""
    data = bytes([window, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01]) + text.encode("utf-16-le")
    length = 20 + len(data)
    frame = bytearray(length)
    frame[0:2] = b"\xA5\x6C"
    frame[2:4] = struct.pack("<H", length)
    frame[4], frame[5], frame[6] = device_type, number, link
    frame[16] = 0x1E
    frame[17:17 + len(data)] = data
    frame[length - 3:length - 1] = struct.pack("<H", sum(frame[:length - 3]) & 0xFFFF)
    frame[length - 1] = 0xAE
    return " ".join(f"{b:02X}" for b in frame)


class Simulator:
    """A switcher on 127.0.0.1 and a multiviewer on 127.0.0.2, one UDP port."""

    def __init__(self, port, extra=()):
        self.port = port
        args = [Programs.sim, "--log", "--matrix", "--udp", f"127.0.0.1:{port}", "--device",
                "--multiviewer", "--udp", f"127.0.0.2:{port}", *extra]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.out = Lines(self.proc.stdout)
        wait_until(lambda: sum(l.startswith("udp: ") for l in self.out.snapshot()) >= 2, 5)

    def logged(self):
        """(hex, description) of every request the simulator logged."""
        out = []
        for line in self.out.snapshot():
            parts = line.split(" | ")
            if line.startswith("#") and len(parts) >= 3:
                out.append((parts[1], parts[2]))
        return out

    def routing_texts(self, since=0):
        texts = []
        for _, description in self.logged()[since:]:
            m = re.match(r'route text "([^"]*)"', description)
            if m:
                texts.append(m.group(1))
        return texts

    def umd_frames(self, since=0):
        return [h for h, d in self.logged()[since:] if d.startswith("0x1E UMD text")]

    def mark(self):
        return len(self.logged())

    def read_backs(self):
        return sum(d.startswith("0x52 route read-back") for _, d in self.logged())

    def settle(self, timeout=3):
        """Until the switcher's next route read-back: whatever the gateway sent before
        it has been logged too."""
        before = self.read_backs()
        wait_until(lambda: self.read_backs() > before, timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.thread.join(2)
        self.proc.stdout.close()


def cli(*args):
    return subprocess.run([Programs.cli, *args], capture_output=True, text=True, timeout=20)


class Gateway:
    """korvelin-gateway with a web-enabled configuration, restartable on the same ports."""

    def __init__(self, device_port, web=None, multiviewers=None, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="kv-web-")
        self.web_port = free_port()
        self.router_port = free_port()
        web_config = {"enabled": True, "port": self.web_port, "page_dir": Programs.page_dir}
        web_config.update(web or {})
        self.config = {
            "switchers": [{"name": "studio-router", "ip": "127.0.0.1",
                           "router_port": self.router_port, "read_back_interval_ms": 500,
                           "model_name": "Simulated 8x8"}],
            "multiviewers": multiviewers or [{"name": "gallery", "ip": "127.0.0.2"}],
            "local_port": 0, "device_port": device_port, "web": web_config,
        }
        self.path = os.path.join(self.folder, "gateway.json")
        with open(self.path, "w", encoding="utf-8") as f:
            json.dump(self.config, f, ensure_ascii=False)
        self.proc = None
        self.err = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.web_port}/"

    def check(self):
        """None when the gateway takes this configuration, else what it says."""
        run = subprocess.run([Programs.gateway, "--check-config", self.path], capture_output=True,
                             text=True, timeout=20)
        return None if run.returncode == 0 else (run.stdout + run.stderr).strip()

    def start(self):
        self.proc = subprocess.Popen([Programs.gateway, "--config", self.path],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.err = Lines(self.proc.stderr)
        return wait_until(self.serving, 15) and wait_until(
            lambda: self.log_has("routes read back"), 10)

    def serving(self):
        try:
            with socket.create_connection(("127.0.0.1", self.web_port), timeout=1) as s:
                s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                return s.recv(64).startswith(b"HTTP/1.1 200")
        except OSError:
            return False

    def log_has(self, text):
        return any(text in line for line in self.err.snapshot())

    def log(self):
        return "\n".join(self.err.snapshot()) if self.err else ""

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.err:
            self.err.thread.join(2)
            self.proc.stderr.close()

    def hash_password(self, password):
        run = subprocess.run([Programs.gateway, "--hash-password"], input=password + "\n",
                             capture_output=True, text=True, timeout=60)
        return run.stdout.strip().splitlines()[-1] if run.returncode == 0 else None

    def rewrite(self, web):
        self.config["web"].update(web)
        with open(self.path, "w", encoding="utf-8") as f:
            json.dump(self.config, f, ensure_ascii=False)


class RouterClient:
    """A router-protocol client on a plain socket."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.buffer = b""

    def send_block(self, header, lines):
        self.sock.sendall((header + "\n" + "".join(l + "\n" for l in lines) + "\n").encode())

    def _read_until(self, done, timeout):
        end = time.monotonic() + timeout
        while not done() and time.monotonic() < end:
            self.sock.settimeout(max(0.01, end - time.monotonic()))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                break
            if not chunk:
                break
            self.buffer += chunk
        return done()

    def wait_for(self, text, timeout=5):
        return self._read_until(lambda: text.encode() in self.buffer, timeout)

    def mark(self):
        self._read_until(lambda: False, 0.05)
        return len(self.buffer)

    def blocks(self, since=0):
        """The paragraphs received after `since`, each as its lines."""
        text = self.buffer[since:].decode("utf-8", "replace")
        return [p.split("\n") for p in text.split("\n\n") if p.strip()]

    def wait_block(self, header, line, since, timeout=5):
        """Until a block `header` holding `line` arrives after `since`."""
        return self._read_until(
            lambda: any(b[0] == header and line in b[1:] for b in self.blocks(since)), timeout)

    def close(self):
        self.sock.close()


class RawChannel:
    """A WebSocket client written out by hand, to say what a browser never would."""

    def __init__(self, port, origin, cookie=None, host=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(secrets.token_bytes(16)).decode()
        lines = [f"GET /channel HTTP/1.1", f"Host: {host or f'127.0.0.1:{port}'}",
                 "Upgrade: websocket", "Connection: Upgrade", f"Sec-WebSocket-Key: {key}",
                 "Sec-WebSocket-Version: 13", f"Origin: {origin}"]
        if cookie:
            lines.append(f"Cookie: kv_session={cookie}")
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                break
            head += chunk
        status_line = head.split(b"\r\n", 1)[0].decode("latin-1")
        self.status = int(status_line.split()[1]) if len(status_line.split()) > 1 else 0
        self.buffer = head.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in head else b""

    def send(self, text):
        data = text.encode()
        mask = secrets.token_bytes(4)
        head = bytes([0x81])
        if len(data) < 126:
            head += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _need(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk

    def frame(self):
        self._need(2)
        op, length = self.buffer[0] & 0x0F, self.buffer[1] & 0x7F
        at = 2
        if length == 126:
            self._need(4)
            length, at = struct.unpack(">H", self.buffer[2:4])[0], 4
        elif length == 127:
            self._need(10)
            length, at = struct.unpack(">Q", self.buffer[2:10])[0], 10
        self._need(at + length)
        payload, self.buffer = self.buffer[at:at + length], self.buffer[at + length:]
        return op, payload

    def message(self, accept, timeout=5):
        """The next text message for which `accept(message)` holds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.sock.settimeout(max(0.01, end - time.monotonic()))
            op, payload = self.frame()
            if op == 1:
                m = json.loads(payload)
                if accept(m):
                    return m
            elif op == 8:
                return {"type": "closed", "code": struct.unpack(">H", payload[:2])[0]
                        if len(payload) >= 2 else None}
        return None

    def close(self):
        self.sock.close()


def attempts_on(port, seconds):
    """When connections came to `port` over `seconds`, each closed unanswered; those
    within 0.5 s of the one before count as one try."""
    times = []
    with socket.socket() as listener:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(16)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            listener.settimeout(max(0.01, end - time.monotonic()))
            try:
                conn, _ = listener.accept()
            except socket.timeout:
                break
            now = time.monotonic()
            conn.close()
            if not times or now - times[-1] > 0.5:
                times.append(now)
    return times


def browser_missing():
    if not shutil.which("chromium") or not os.path.exists("/usr/bin/chromedriver"):
        return "chromium or chromedriver is not installed"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None


def browser(width=1280, height=1000, mobile=False):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    for arg in ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                f"--window-size={width},{height}", "--no-first-run", "--lang=en-US",
                "--disable-extensions"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if mobile:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 2.0, "touch": True}})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(15)
    return driver
