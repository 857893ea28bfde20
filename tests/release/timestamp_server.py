#!/usr/bin/env python3
"""An RFC 3161 time-stamp server on 127.0.0.1 for the release test.

Answers every POSTed time-stamp query with "openssl ts -reply", signed by --cert and --key
(a certificate for time stamping); its configuration and serial number live in --folder. The
chosen port is written to --port-file once the server listens."""
import argparse
import http.server
import os
import subprocess
import sys
import tempfile


def write_config(folder, cert, key):
    path = os.path.join(folder, "tsa.cnf")
    with open(os.path.join(folder, "serial"), "w") as f:
        f.write("01\n")
    with open(path, "w") as f:
        f.write(
            "[tsa]\ndefault_tsa = tsa_config\n[tsa_config]\n"
            f"serial = {os.path.join(folder, 'serial')}\n"
            f"signer_cert = {cert}\nsigner_key = {key}\nsigner_digest = sha256\n"
            "default_policy = 1.2.3.4.1\ndigests = sha256, sha384, sha512\n"
            "accuracy = secs:1\ness_cert_id_alg = sha256\n")
    return path


def handler(config, folder):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            with tempfile.NamedTemporaryFile(dir=folder, delete=False) as f:
                f.write(query)
            try:
                reply = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", config, "-queryfile", f.name],
                    capture_output=True)
            finally:
                os.unlink(f.name)
            if reply.returncode != 0:
                sys.stderr.write(reply.stderr.decode(errors="replace"))
            self.send_response(200 if reply.returncode == 0 else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply.stdout)))
            self.end_headers()
            self.wfile.write(reply.stdout)

        def log_message(self, format, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--folder", required=True)
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    os.makedirs(folder, exist_ok=True)
    config = write_config(folder, os.path.abspath(args.cert), os.path.abspath(args.key))
    server = http.server.HTTPServer(("127.0.0.1", 0), handler(config, folder))
    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
