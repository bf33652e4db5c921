#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 like `python3 -m http.server`, and where a file has a
compressed copy beside it (NAME.br, NAME.gz) that the browser accepts, sends that copy with
the matching Content-Encoding. Prints "port N" once listening.
Usage: serve.py FOLDER [PORT]   (PORT 0 picks a free one)"""
import functools
import http.server
import os
import sys

ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.mjs': 'text/javascript',
                      '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.xm': 'audio/xm'}

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = {part.split(';')[0].strip()
                    for part in self.headers.get('Accept-Encoding', '').split(',')}
        if os.path.isfile(path):
            for name, suffix in ENCODINGS:
                if name in accepted and os.path.isfile(path + suffix):
                    return self.send_encoded(path, path + suffix, name)
        return super().send_head()

    def send_encoded(self, path, encoded, encoding):
        f = open(encoded, 'rb')
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', encoding)
        self.send_header('Content-Length', str(size))
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        return f

    def end_headers(self):
        if not any(line.startswith(b'Cache-Control') for line in self._headers_buffer):
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'port {server.server_address[1]}', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
