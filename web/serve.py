#!/usr/bin/env python3
"""Serves the page (build/web/) on loopback, cross-origin isolated.

The engine's threads share memory, which a browser allows only on a page sent
with Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. (A host that cannot send them still serves the page: its
service worker, coi-serviceworker.min.js, adds them and reloads it once.)
Usage: web/serve.py [--port N] [--dir PATH]; port 0 takes any free one. The
first line printed is the page's address.
"""

import argparse
import functools
import http.server
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".svg": "image/svg+xml",
    }

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--dir", default=str(ROOT / "build" / "web"))
    options = parser.parse_args()
    folder = pathlib.Path(options.dir)
    if not (folder / "index.html").is_file():
        sys.exit(f"serve.py: no page in {folder}: build it with make web-page")
    handler = functools.partial(IsolatedHandler, directory=str(folder))
    with http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
