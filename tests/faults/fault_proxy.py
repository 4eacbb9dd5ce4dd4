"""A fault-injecting HTTPS proxy between the game and the local backend, on 127.0.0.1 only. It serves with
the backend's own development certificate (so a game that trusts the backend's CA trusts it), forwards
each request to the backend over verified TLS, and answers the requests of one kind (selection, puzzle,
identity, userpool, attribution) with the fault the campaign sets for that kind."""

import datetime as dt
import gzip
import http.client
import json
import socket
import socketserver
import ssl
import struct
import threading
import time
import zlib

KINDS = ["selection", "puzzle", "identity", "userpool", "attribution"]
FAULTS = ["500", "reset", "truncated JSON", "garbage JSON", "slow", "wrong date", "401", "expired token"]


class BackendConnection(http.client.HTTPSConnection):
    """Connects to the backend's loopback port but speaks TLS for the virtual host's name."""

    def __init__(self, host, port, context):
        super().__init__(host, port=port, context=context, timeout=30)

    def connect(self):
        sock = socket.create_connection(("127.0.0.1", self.port), self.timeout)
        self.sock = self._context.wrap_socket(sock, server_hostname=self.host)


def _decoded(headers, body):
    encoding = headers.get("content-encoding", "").lower()
    if encoding == "gzip":
        return gzip.decompress(body)
    if encoding == "deflate":
        return zlib.decompress(body)
    return body


def _shift_dates(value):
    """The same JSON with every Date one day earlier."""
    if isinstance(value, dict):
        out = {}
        for k, v in value.items():
            if k.lower() == "date" and isinstance(v, str):
                try:
                    v = (dt.date.fromisoformat(v) - dt.timedelta(days=1)).isoformat()
                except ValueError:
                    pass
            out[k] = _shift_dates(v)
        return out
    if isinstance(value, list):
        return [_shift_dates(v) for v in value]
    return value


def _expire(value):
    """The same JSON with every token lifetime at zero: tokens that are expired when they arrive."""
    if isinstance(value, dict):
        return {k: (0 if k.lower() == "expiresin" else _expire(v)) for k, v in value.items()}
    if isinstance(value, list):
        return [_expire(v) for v in value]
    return value


class FaultProxy:
    def __init__(self, backend_port, tls_folder, domain, slow_seconds):
        self.backend_port = backend_port
        self.domain = domain
        self.slow_seconds = slow_seconds
        self.faults = {}          # kind -> fault name
        self.seen = []            # (kind, what happened) of every request, in order
        self._lock = threading.Lock()
        self._client = ssl.create_default_context(cafile=f"{tls_folder}/ca.pem")
        self._server_ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._server_ctx.load_cert_chain(f"{tls_folder}/server.pem", f"{tls_folder}/server-key.pem")
        proxy = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                proxy._serve(self.request)

        class Server(socketserver.ThreadingTCPServer):
            daemon_threads = True
            allow_reuse_address = True

        self._server = Server(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()

    def set_fault(self, kind, fault):
        with self._lock:
            self.faults = {kind: fault} if fault else {}

    def requests_of(self, kind):
        with self._lock:
            return [what for k, what in self.seen if k == kind]

    def _kind(self, host, headers):
        label = host.split(":")[0].split(".")[0]
        return label if label in KINDS else None

    def _note(self, kind, what):
        with self._lock:
            self.seen.append((kind, what))

    # --- one connection: requests read and answered in turn -------------------------------------------

    def _serve(self, raw):
        try:
            conn = self._server_ctx.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError):
            return
        reader = conn.makefile("rb")
        try:
            while True:
                request = self._read_request(reader)
                if request is None:
                    return
                if not self._answer(conn, raw, request):
                    return
        except (OSError, ssl.SSLError, ValueError):
            return
        finally:
            try:
                reader.close()
                conn.close()
            except OSError:
                pass

    @staticmethod
    def _read_request(reader):
        line = reader.readline(65536)
        if not line:
            return None
        method, target, _ = line.decode("latin-1").split(" ", 2)
        headers = {}
        order = []
        while True:
            h = reader.readline(65536).decode("latin-1")
            if h in ("\r\n", "\n", ""):
                break
            name, value = h.split(":", 1)
            headers[name.strip().lower()] = value.strip()
            order.append((name.strip(), value.strip()))
        body = reader.read(int(headers.get("content-length", "0") or 0))
        return {"method": method, "target": target, "headers": headers, "order": order, "body": body}

    def _forward(self, request):
        host = request["headers"].get("host", "").split(":")[0]
        backend = BackendConnection(host, self.backend_port, self._client)
        try:
            skip = {"host", "connection", "content-length", "accept-encoding"}
            backend.putrequest(request["method"], request["target"], skip_host=True, skip_accept_encoding=True)
            backend.putheader("Host", host)
            for name, value in request["order"]:
                if name.lower() not in skip:
                    backend.putheader(name, value)
            backend.putheader("Content-Length", str(len(request["body"])))
            backend.endheaders(request["body"])
            reply = backend.getresponse()
            headers = {k.lower(): v for k, v in reply.getheaders()}
            body = _decoded(headers, reply.read())
            return reply.status, reply.reason, headers, body
        finally:
            backend.close()

    @staticmethod
    def _send(conn, status, reason, body, content_type="application/json", extra=()):
        head = [f"HTTP/1.1 {status} {reason}", f"Content-Type: {content_type}", f"Content-Length: {len(body)}",
                f"Date: {dt.datetime.now(dt.timezone.utc).strftime('%a, %d %b %Y %H:%M:%S GMT')}"]
        head.extend(f"{k}: {v}" for k, v in extra)
        conn.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body)

    def _answer(self, conn, raw, request):
        kind = self._kind(request["headers"].get("host", ""), request["headers"])
        with self._lock:
            fault = self.faults.get(kind)
        if fault is None:
            status, reason, headers, body = self._forward(request)
            self._note(kind, f"forwarded {status}")
            self._send(conn, status, reason, body, headers.get("content-type", "application/json"),
                       [(k, headers[k]) for k in ("www-authenticate", "x-amzn-errortype") if k in headers])
            return True
        self._note(kind, fault)
        if fault == "500":
            self._send(conn, 500, "Internal Server Error", b'{"message":"internal error"}')
        elif fault == "reset":
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raw.close()
            return False
        elif fault == "truncated JSON":
            status, reason, headers, body = self._forward(request)
            self._send(conn, status, reason, body[: max(1, len(body) // 2)], headers.get("content-type", ""))
        elif fault == "garbage JSON":
            self._send(conn, 200, "OK", b'{"Date": [1, 2,, }\x00\xff{{garbage')
        elif fault == "slow":
            status, reason, headers, body = self._forward(request)
            time.sleep(self.slow_seconds)
            self._send(conn, status, reason, body, headers.get("content-type", ""))
        elif fault == "wrong date":
            status, reason, headers, body = self._forward(request)
            try:
                body = json.dumps(_shift_dates(json.loads(body)), separators=(",", ":")).encode()
            except ValueError:
                pass
            yesterday = dt.datetime.now(dt.timezone.utc) - dt.timedelta(days=1)
            self._send(conn, status, reason, body, headers.get("content-type", ""),
                       [("Age", "86400"), ("Last-Modified", yesterday.strftime("%a, %d %b %Y %H:%M:%S GMT"))])
        elif fault == "401":
            self._send(conn, 401, "Unauthorized", b'{"message":"Unauthorized"}', extra=[("WWW-Authenticate", "Bearer")])
        elif fault == "expired token":
            if kind in ("userpool", "identity"):
                # The service hands out tokens that are expired on arrival.
                status, reason, headers, body = self._forward(request)
                try:
                    body = json.dumps(_expire(json.loads(body)), separators=(",", ":")).encode()
                except ValueError:
                    pass
                self._send(conn, status, reason, body, headers.get("content-type", ""))
            else:
                self._send(conn, 401, "Unauthorized", b'{"message":"The incoming token has expired"}',
                           extra=[("WWW-Authenticate",
                                   'Bearer error="invalid_token", error_description="The token has expired"')])
        return True
