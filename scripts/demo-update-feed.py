#!/usr/bin/env python3
# The demo's update feed (scripts/run.sh --update-available): an HTTPS server on 127.0.0.1 that offers one
# version newer than the build's, in the feed format the application's update checker reads, and a page
# for it that the notification's click opens. It prints the feed's URL on its first line, then logs each
# request on stderr.
#   demo-update-feed.py --cert PEM --key KEY --version VERSION [--short-version TEXT] [--port PORT]
# VERSION is "<short version>_<build>" as the checker compares them; the short version defaults to the
# part before "_".
import argparse
import html
import http.server
import ssl
import sys

FEED_PATH = "/desktop/linux/appcast.xml"
PAGE_PATH = "/desktop/linux/release-notes.html"
NAMESPACE = "https://orvane.com/xml-namespaces/updates"


def feed(base, version, short_version):
    title = html.escape("Orvane " + short_version)
    return f"""<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:orvane="{NAMESPACE}">
  <channel>
    <title>Orvane for Linux</title>
    <item>
      <title>{title}</title>
      <link>{html.escape(base + PAGE_PATH)}</link>
      <orvane:version>{html.escape(version)}</orvane:version>
      <orvane:shortVersionString>{html.escape(short_version)}</orvane:shortVersionString>
    </item>
  </channel>
</rss>
"""


def page(short_version):
    title = html.escape("Orvane " + short_version)
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title></head>
<body><h1>{title}</h1><p>The demo's update feed offers this version; the package manager installs updates.</p></body></html>
"""


def main():
    parser = argparse.ArgumentParser(description="The demo's update feed over HTTPS on 127.0.0.1.")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--short-version")
    parser.add_argument("--port", type=int, default=0)
    arguments = parser.parse_args()
    short_version = arguments.short_version or arguments.version.split("_")[0]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path == FEED_PATH:
                self.answer(feed(base, arguments.version, short_version), "application/rss+xml")
            elif path == PAGE_PATH:
                self.answer(page(short_version), "text/html; charset=utf-8")
            else:
                self.send_error(404)

        def answer(self, text, content_type):
            body = text.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    base = "https://127.0.0.1:%d" % server.server_address[1]
    print(base + FEED_PATH, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
