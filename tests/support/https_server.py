#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the update tests.

Serves the files under --root. Anything under /redirect/ answers 302 with the same path on
plain http, so a test can see curl refuse to follow it. Anything under /chunked/<site>/
answers with 1 GiB of zeros sent in chunks, without a length, at 64 MiB/s; once the body ends
or the client goes away, <root>/<site>/chunked-sent says how far it got ("<bytes> complete" or
"<bytes> cut"). Anything under /streamed/ is the same file as without it, sent in chunks
without a length, as a server that streams its answer sends it. Anything under /cut/ is the
same file as without it, announced whole but cut off half-way, as a connection that breaks
sends it. The chosen port is written to
--port-file once the server listens (--port asks for one, else any free port is taken)."""
import argparse
import functools
import http.server
import os
import ssl
import time

CHUNKED_BYTES = 1 << 30
CHUNKED_RATE = 64 << 20  # bytes per second


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/redirect/"):
            port = self.server.server_address[1]
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/%s" % (port, self.path[len("/redirect/"):]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/chunked/"):
            self.send_chunked(self.path.split("/")[2])
            return
        if self.path.startswith("/streamed/"):
            self.send_streamed(self.path[len("/streamed"):])
            return
        if self.path.startswith("/cut/"):
            self.send_cut(self.path[len("/cut"):])
            return
        super().do_GET()

    def send_chunked(self, site):
        self.protocol_version = "HTTP/1.1"
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        chunk = bytes(1 << 20)
        sent, outcome, start = 0, "complete", time.monotonic()
        try:
            while sent < CHUNKED_BYTES:
                self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
                sent += len(chunk)
                ahead = sent / CHUNKED_RATE - (time.monotonic() - start)
                if ahead > 0:
                    time.sleep(ahead)
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:  # the client went away (ssl.SSLError is one too)
            outcome = "cut"
        self.close_connection = True
        record = os.path.join(self.directory, site, "chunked-sent")
        with open(record + ".tmp", "w") as f:
            f.write("%d %s" % (sent, outcome))
        os.replace(record + ".tmp", record)

    def send_streamed(self, path):
        try:
            with open(self.translate_path(path), "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        self.protocol_version = "HTTP/1.1"  # chunks need it
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        for at in range(0, len(body), 4096):
            piece = body[at:at + 4096]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        self.wfile.write(b"0\r\n\r\n")
        self.close_connection = True

    def send_cut(self, path):
        try:
            with open(self.translate_path(path), "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body[:len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    args = parser.parse_args()

    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
