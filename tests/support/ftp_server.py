"""A local FTP server for tests (pyftpdlib), with an HTTP server over a
folder of the same tree beside it, both on free loopback ports.

Prints "READY <ftp port> <http port>" once listening and runs until its
standard input closes.

Options:
  --root DIR          FTP root (the account's home)
  --http-root DIR     folder served over HTTP (default: none)
  --user U --password P
  --tls CERT KEY      explicit FTPS (AUTH TLS) with this certificate
  --drop TEXT         close the control connection on STOR of a name holding TEXT
"""
import argparse
import functools
import http.server
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--http-root")
    ap.add_argument("--user", default="velmora")
    ap.add_argument("--password", default="secret")
    ap.add_argument("--tls", nargs=2)
    ap.add_argument("--drop")
    a = ap.parse_args()

    base = FTPHandler
    if a.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        def ftp_STOR(self, file, mode="w"):
            if a.drop and a.drop in os.path.basename(file):
                self.close()
                return
            return super().ftp_STOR(file, mode)

    if a.tls:
        from OpenSSL import SSL
        # pyftpdlib's data channel cannot resume TLS 1.3 sessions: stay on 1.2.
        ctx = SSL.Context(SSL.TLS_METHOD)
        ctx.set_options(SSL.OP_NO_TLSv1_3 | SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3)
        ctx.use_certificate_chain_file(a.tls[0])
        ctx.use_privatekey_file(a.tls[1])
        Handler.ssl_context = ctx
        from pyftpdlib.handlers import TLS_DTPHandler

        class DTP(TLS_DTPHandler):
            # The data channel is readable while its TLS handshake runs;
            # pyftpdlib would take it for a dropped connection and close it.
            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        Handler.dtp_handler = DTP
        Handler.certfile = a.tls[0]
        Handler.keyfile = a.tls[1]
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    Handler.authorizer = auth
    Handler.passive_ports = None
    Handler.auth_failed_timeout = 0.05
    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    ftp = FTPServer(("127.0.0.1", 0), Handler)
    ftp_port = ftp.socket.getsockname()[1]

    http_port = 0
    if a.http_root:
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=a.http_root))
        http_port = web.server_address[1]
        threading.Thread(target=web.serve_forever, daemon=True).start()

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("READY %d %d" % (ftp_port, http_port), flush=True)
    ftp.serve_forever(timeout=0.2, handle_exit=False)


if __name__ == "__main__":
    main()
