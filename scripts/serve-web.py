"""Serves the web edition's folder on 127.0.0.1 until Ctrl+C (scripts/run.sh --web).
Usage: serve-web.py FOLDER PORT. A port that cannot be had is one line and exit code 1."""

import functools
import http.server
import sys


def main(folder, port_text):
    try:
        port = int(port_text)
    except ValueError:
        port = -1
    if not 0 < port < 65536:
        print("run.sh --web: WEB_PORT=%s is not a port number (1-65535)" % port_text, file=sys.stderr)
        return 1
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        print("run.sh --web: cannot serve on 127.0.0.1:%d (%s); set WEB_PORT to a free port"
              % (port, e.strerror or e), file=sys.stderr)
        return 1
    print("The web edition: open http://127.0.0.1:%d/ in a browser" % port)
    print("  on DOSBox-X as a CGA machine: http://127.0.0.1:%d/?emulator=dosbox-x" % port)
    print("  (Ctrl+C stops the server)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
