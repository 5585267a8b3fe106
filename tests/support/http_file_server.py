#!/usr/bin/env python3
"""A loopback HTTP server for the download tests.

Prints its port on the first line of standard output, then serves until it is killed:
  /files/NAME     N bytes of a known pattern (byte i is i*7+3 mod 251), with Content-Length,
                  where N is the number NAME begins with (0 without one)
  /missing/NAME   404 with a small error page
  /redirect/NAME  302 to /files/NAME
  /drop/NAME      announces N bytes, sends half of them and closes the connection
  /slow/NAME      sends the body in 500-byte pieces, 20 ms apart
  /stall/NAME     sends half of the body, then nothing for 30 seconds
  /nolength/NAME  the body without Content-Length, ended by closing
  /echo/NAME      the request line and headers as the body
  /faceplate/HOW?NAME  a faceplate of tests/data/faceplates (made with fptpack from the shipped
                  layout, padded to size), HOW being
                    stepped   Stepped.fpt (4500 B) in 500-byte pieces, 20 ms apart
                    whole     Whole.fpt (1050 B) in one write
                    nolength  Whole.fpt without Content-Length, ended by closing
                    cut       announces Stepped.fpt, sends half of it and closes
                    junk      1050 pattern bytes: not a faceplate
                    stall     half of Stepped.fpt, then nothing for 30 seconds
                    huge      announces 64 MiB + 1 bytes and sends 1000 of them
  /cgi-bin/faceplate?NAME  NAME.fpt of tests/data/faceplates when there is one (NAME letters
                  only), else Stepped.fpt, in 500-byte pieces, as the program's own faceplate
                  service answers (reached through TAVORO_WEB_BASE)
  /requests       the request lines received so far (but these), one a line
"""
import http.server
import os
import re
import socketserver
import sys
import threading
import time
import urllib.parse

FACEPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "faceplates")
REQUESTS = []
REQUESTS_LOCK = threading.Lock()


def faceplate(name):
    with open(os.path.join(FACEPLATES, name), "rb") as f:
        return f.read()


def pattern(size):
    return bytes((i * 7 + 3) % 251 for i in range(size))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/requests":
            with REQUESTS_LOCK:
                self.reply(200, "".join(line + "\n" for line in REQUESTS).encode("latin-1"))
            return
        with REQUESTS_LOCK:
            REQUESTS.append(self.requestline)
        route = url.path.split("/")[1] if url.path.count("/") >= 2 else ""
        digits = re.match(r"\d*", url.path.rsplit("/", 1)[-1]).group(0)
        size = int(digits) if digits else 0
        body = pattern(size)
        if route == "files":
            self.reply(200, body)
        elif route == "missing":
            self.reply(404, b"<html>not found</html>")
        elif route == "redirect":
            target = url.path.replace("/redirect/", "/files/", 1)
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif route == "drop":
            self.head(200, len(body))
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif route == "slow":
            self.in_pieces(body)
        elif route == "stall":
            self.stall(body)
        elif route == "nolength":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body)
        elif route == "faceplate":
            self.faceplate(url.path.rsplit("/", 1)[-1])
        elif url.path == "/cgi-bin/faceplate":
            named = url.query + ".fpt"
            known = url.query.isalpha() and os.path.isfile(os.path.join(FACEPLATES, named))
            self.in_pieces(faceplate(named if known else "Stepped.fpt"))
        elif route == "echo":
            text = self.requestline + "\r\n" + "".join(f"{k}: {v}\r\n" for k, v in self.headers.items())
            self.reply(200, text.encode("latin-1"))
        else:
            self.reply(404, b"")

    def faceplate(self, how):
        stepped = faceplate("Stepped.fpt")
        whole = faceplate("Whole.fpt")
        if how == "stepped":
            self.in_pieces(stepped)
        elif how == "whole":
            self.reply(200, whole)
        elif how == "nolength":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(whole)
        elif how == "cut":
            self.head(200, len(stepped))
            self.wfile.write(stepped[: len(stepped) // 2])
            self.close_connection = True
        elif how == "halved":
            # Cut short by its sender, the length announced that of the half sent: its layout
            # text is whole, its last image is not.
            painted = faceplate("Painted.fpt")
            self.reply(200, painted[: len(painted) // 2])
        elif how == "junk":
            self.reply(200, pattern(1050))
        elif how == "stall":
            self.stall(stepped)
        elif how == "huge":
            self.head(200, (64 << 20) + 1)
            self.wfile.write(pattern(1000))
        else:
            self.reply(404, b"")

    def in_pieces(self, body):
        self.head(200, len(body))
        for start in range(0, len(body), 500):
            self.wfile.write(body[start:start + 500])
            self.wfile.flush()
            time.sleep(0.02)

    def stall(self, body):
        self.head(200, len(body))
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        time.sleep(30)

    def head(self, status, length):
        self.send_response(status)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def reply(self, status, body):
        self.head(status, len(body))
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that cancels closes its end: that is no fault of the server's.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
