#!/usr/bin/env python3
"""The update server of the updater's tests: HTTPS on 127.0.0.1 over the
files of one folder, with the answers a test scripts.

    update_server.py ROOT CERT KEY PORT_FILE

Serves ROOT/<name> for GET /api/v1/files/<name>. ROOT/routes.json, read at
every request, may give per name:
  "status":      the status to answer (the file's bytes, or "body", as body)
  "body":        a text to send instead of the file
  "location":    answer 302 with this Location
  "extra":       this many bytes more than the file, after it
  "claim":       a Content-Length to announce instead of the true one
  "stall_after": send this many bytes of the body, then nothing for 60 s
The port it listens on is written to PORT_FILE once it listens.
"""
import http.server
import json
import os
import ssl
import sys
import time

PREFIX = "/api/v1/files/"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        root = self.server.root
        try:
            with open(os.path.join(root, "routes.json"), "rb") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        if not self.path.startswith(PREFIX):
            return self.answer(404, b"not here")
        name = self.path[len(PREFIX):]
        route = routes.get(name, {})
        if "location" in route:
            self.send_response(302)
            self.send_header("Location", route["location"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        path = os.path.join(root, name)
        if "body" in route:
            body = route["body"].encode()
        elif "/" not in name and os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
        else:
            return self.answer(route.get("status", 404), b"<html>missing</html>")
        body += b"x" * route.get("extra", 0)
        status = route.get("status", 200)
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(route.get("claim", len(body))))
        self.end_headers()
        stall = route.get("stall_after")
        if stall is not None:
            self.wfile.write(body[:stall])
            self.wfile.flush()
            time.sleep(60)
            return
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        if "claim" in route:
            self.close_connection = True

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    root, cert, key, port_file = sys.argv[1:5]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = Server(("127.0.0.1", 0), Handler)
    server.root = root
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
