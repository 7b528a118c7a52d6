#!/usr/bin/python3
"""A stand-in for the gateway's web front end, for working on the page without it.

Serves the page's folder, /session, /login and a /channel WebSocket that keeps
one switcher and one multiviewer in memory and answers takes, locks, UMD texts
and pings as the gateway does. Python's standard library only.

    mock_channel.py [--port 8080] [--page-dir web] [--password secret] [--absent]
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import secrets
import struct
import threading

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TYPES = {".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8",
         ".js": "text/javascript; charset=utf-8", ".png": "image/png", ".svg": "image/svg+xml"}


class Hub:
    def __init__(self, absent):
        self.lock = threading.Lock()
        self.clients = {}  # socket -> session
        self.sessions = set()
        self.switcher = {
            "id": "studio-router", "name": "studio-router", "model_name": "Mock 8x8",
            "present": True, "inputs": 8, "outputs": 8,
            "input_labels": [f"CAM {i}" for i in range(1, 9)],
            "output_labels": [f"MON {o}" for o in range(1, 9)],
            "routes": list(range(1, 9)), "locks": ["U"] * 8}
        self.lock_owner = [None] * 8
        self.mv = {
            "id": "gallery", "name": "gallery", "present": not absent, "layout": 16,
            "windows": [{"window": w, "source": w, "umd_text": f"CAM {w}", "umd_text_color": 7,
                         "umd_back_color": 0} for w in range(1, 17)]}

    def switcher_for(self, session):
        s = dict(self.switcher)
        s["locks"] = ["U" if owner is None else "O" if owner == session else "L"
                      for owner in self.lock_owner]
        return s

    def broadcast(self, kind):
        for sock, session in list(self.clients.items()):
            body = self.switcher_for(session) if kind == "switcher" else self.mv
            send_text(sock, json.dumps({"type": kind, **body}))

    def handle(self, sock, session, text):
        try:
            m = json.loads(text)
        except ValueError:
            return send_text(sock, json.dumps({"type": "error", "error": "not JSON"}))
        if not isinstance(m, dict) or not isinstance(m.get("request"), int):
            return send_text(sock, json.dumps({"type": "error", "error": "no request number"}))
        error, changed = self.apply(session, m)
        reply = {"type": "result", "request": m["request"], "ok": error is None}
        if error is not None:
            reply["error"] = error
        send_text(sock, json.dumps(reply))
        if changed:
            self.broadcast(changed)

    def apply(self, session, m):
        kind = m.get("type")
        if kind == "ping":
            return None, None
        if kind == "take":
            routes = m.get("routes")
            if m.get("switcher") != self.switcher["id"] or not isinstance(routes, list):
                return "no such switcher", None
            seen = set()
            for r in routes:
                o, i = r.get("output"), r.get("input")
                if not (isinstance(o, int) and 1 <= o <= 8 and isinstance(i, int) and 1 <= i <= 8):
                    return "a route is out of range", None
                if o in seen:
                    return f"output {o} is named twice", None
                if self.lock_owner[o - 1] not in (None, session):
                    return f"output {o} is locked", None
                seen.add(o)
            for r in routes:
                self.switcher["routes"][r["output"] - 1] = r["input"]
            return None, "switcher"
        if kind == "lock":
            o = m.get("output")
            if not (isinstance(o, int) and 1 <= o <= 8):
                return f"output {o} is not an output 1..8", None
            owner = self.lock_owner[o - 1]
            action = m.get("action")
            if action == "own" and owner in (None, session):
                self.lock_owner[o - 1] = session
            elif action == "release" and owner == session:
                self.lock_owner[o - 1] = None
            elif action == "force":
                self.lock_owner[o - 1] = None
            else:
                return f"output {o} is locked by someone else", None
            return None, "switcher"
        if kind == "umd_text":
            w, text = m.get("window"), m.get("text")
            if not (isinstance(w, int) and 1 <= w <= 16 and isinstance(text, str)):
                return "bad window or text", None
            if len(text.encode("utf-16-le")) > 32:
                return "longer than 16 UTF-16 code units", None
            self.mv["windows"][w - 1]["umd_text"] = text
            return None, "multiviewer"
        return f"unknown type {kind!r}", None


def send_text(sock, text):
    data = text.encode()
    head = bytes([0x81])
    if len(data) < 126:
        head += bytes([len(data)])
    elif len(data) < 65536:
        head += bytes([126]) + struct.pack(">H", len(data))
    else:
        head += bytes([127]) + struct.pack(">Q", len(data))
    try:
        sock.sendall(head + data)
    except OSError:
        pass


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError
        data += chunk
    return data


def read_frame(sock):
    b0, b1 = read_exact(sock, 2)
    length = b1 & 0x7F
    if length == 126:
        length = struct.unpack(">H", read_exact(sock, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", read_exact(sock, 8))[0]
    mask = read_exact(sock, 4) if b1 & 0x80 else b"\0\0\0\0"
    payload = bytes(c ^ mask[k % 4] for k, c in enumerate(read_exact(sock, length)))
    return b0 & 0x0F, payload


def make_handler(hub, page_dir, password):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def session(self):
            for piece in self.headers.get("Cookie", "").split(";"):
                name, _, value = piece.strip().partition("=")
                if name == "kv_session" and value in hub.sessions:
                    return value
            return None

        def reply(self, code, body=b"", kind="application/json", extra=()):
            self.send_response(code)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            for k, v in extra:
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path.split("?")[0]
            if path == "/session":
                body = {"password": password is not None,
                        "valid": password is None or self.session() is not None}
                return self.reply(200, json.dumps(body).encode())
            if path == "/channel":
                return self.channel()
            name = "index.html" if path == "/" else path.lstrip("/")
            full = os.path.realpath(os.path.join(page_dir, name))
            if not full.startswith(os.path.realpath(page_dir) + os.sep) or not os.path.isfile(full):
                return self.reply(404, b"not found", "text/plain")
            with open(full, "rb") as f:
                self.reply(200, f.read(), TYPES.get(os.path.splitext(full)[1], "text/plain"))

        def do_POST(self):
            if self.path != "/login":
                return self.reply(404, b"not found", "text/plain")
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            try:
                given = json.loads(body).get("password")
            except ValueError:
                given = None
            if password is None or given == password:
                sid = secrets.token_hex(16)
                hub.sessions.add(sid)
                return self.reply(200, b"{}", extra=[
                    ("Set-Cookie", f"kv_session={sid}; HttpOnly; SameSite=Strict; Path=/")])
            self.reply(401, b'{"ok":false,"error":"wrong password"}')

        def channel(self):
            origin = self.headers.get("Origin", "")
            if origin != f"http://{self.headers.get('Host')}":
                return self.reply(403, b"foreign origin", "text/plain")
            session = self.session() or ("anon" if password is None else None)
            if session is None:
                return self.reply(403, b"no session", "text/plain")
            accept = base64.b64encode(hashlib.sha1(
                (self.headers["Sec-WebSocket-Key"] + GUID).encode()).digest()).decode()
            self.send_response(101)
            self.send_header("Upgrade", "websocket")
            self.send_header("Connection", "Upgrade")
            self.send_header("Sec-WebSocket-Accept", accept)
            self.end_headers()
            self.wfile.flush()
            sock = self.connection
            with hub.lock:
                hub.clients[sock] = session
                send_text(sock, json.dumps({
                    "type": "hello", "session": session[:6], "switchers":
                    [hub.switcher_for(session)], "multiviewers": [hub.mv]}))
            try:
                while True:
                    op, payload = read_frame(sock)
                    if op == 8:
                        break
                    if op == 1:
                        with hub.lock:
                            hub.handle(sock, session, payload.decode())
            except (ConnectionError, OSError):
                pass
            with hub.lock:
                hub.clients.pop(sock, None)
            self.close_connection = True

    return Handler


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--page-dir", default=os.path.join(here, "..", "..", "web"))
    parser.add_argument("--password")
    parser.add_argument("--absent", action="store_true", help="the multiviewer does not answer")
    args = parser.parse_args()
    hub = Hub(args.absent)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                             make_handler(hub, args.page_dir, args.password))
    server.daemon_threads = True
    print(f"mock channel on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
