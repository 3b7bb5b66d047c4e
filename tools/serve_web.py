#!/usr/bin/env python3
"""Serves the browser build (build/web) on 127.0.0.1 only: serve_web.py SITE [PORT].

Port 0 (the default) takes a free one. Prints the address, then serves until interrupted.
"""
import functools
import http.server
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


def serve(site, port=0):
    """Starts the server in a thread of its own; stop it with shutdown()."""
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', port), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and not sys.argv[2].isdigit()):
        print('usage: serve_web.py SITE [PORT]', file=sys.stderr)
        return 2
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    if port > 65535:
        print('serve_web.py: the port is 0..65535', file=sys.stderr)
        return 2
    server = serve(sys.argv[1], port)
    print(f'vonde: the game is at http://127.0.0.1:{server.server_address[1]}/ '
          '(Ctrl+C stops the server)', flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
