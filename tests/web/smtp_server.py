#!/usr/bin/env python3
"""A real SMTP server for the notice tests (aiosmtpd): STARTTLS with the certificate and key given,
a log-in required (only over TLS) with the user and password given, recipients whose address holds
"odmitnuto" refused for good (550). Each message received is written to the folder as
<n>.eml, its envelope recipient in a first line "X-Obalka-Pro: ...". Arguments: the port, the
certificate, the key, the folder, the user, the password. Prints "ready" when it listens and
runs until it is killed."""
import os
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, cert, key, folder, user, password = sys.argv[1:7]
lock = threading.Lock()


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "odmitnuto" in address:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with lock:
            n = len([f for f in os.listdir(folder) if f.endswith(".eml")]) + 1
            path = os.path.join(folder, "%04d.eml" % n)
            with open(path + ".tmp", "wb") as f:
                f.write(b"X-Obalka-Pro: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
                f.write(envelope.original_content or envelope.content)
            os.rename(path + ".tmp", path)
        return "250 Message accepted"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
          and auth_data.password.decode() == password)
    return AuthResult(success=ok)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
controller = Controller(Handler(), hostname="127.0.0.1", port=int(port), tls_context=context,
                        require_starttls=True, auth_required=True, auth_require_tls=True,
                        authenticator=authenticate)
controller.start()
print("ready", flush=True)
threading.Event().wait()
