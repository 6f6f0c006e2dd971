#!/usr/bin/env python3
"""A loopback SMTP server for the mailer tests.

Prints "READY <port>" once it listens on 127.0.0.1 and runs until its standard input closes.
Every accepted message is written to OUT/mail-N.json (sender, recipients, subject, text body,
attachments); every login attempt to OUT/logins.json. With --cert and --key it offers STARTTLS
and refuses both login and mail before it; without them it offers no TLS at all and accepts a
login in the clear, so a client that does not insist on TLS would go through.
"""
import argparse
import email
import email.policy
import json
import pathlib
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Recorder:
    def __init__(self, out, user, password):
        self.out = out
        self.user = user
        self.password = password
        self.mails = 0
        self.logins = []

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode()
        self.logins.append({"login": login, "tls": session.ssl is not None})
        (self.out / "logins.json").write_text(json.dumps(self.logins))
        accepted = login == self.user and auth_data.password.decode() == self.password
        # handled=False: the server itself answers a refusal with 535.
        return AuthResult(success=accepted, handled=False)

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = []
        for part in message.iter_attachments():
            content = part.get_content()
            attachments.append({
                "filename": part.get_filename(),
                "type": part.get_content_type(),
                "content": content.decode() if isinstance(content, bytes) else content,
            })
        self.mails += 1
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "subject": str(message["Subject"]),
            "body": body.get_content().strip() if body is not None else None,
            "attachments": attachments,
        }
        (self.out / f"mail-{self.mails}.json").write_text(json.dumps(record))
        return "250 Message accepted for delivery"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    recorder = Recorder(pathlib.Path(args.out), args.user, args.password)
    tls = {}
    if args.cert:
        import ssl
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        tls = {"tls_context": context, "require_starttls": True, "auth_require_tls": True}
    else:
        tls = {"auth_require_tls": False}
    controller = Controller(recorder, hostname="127.0.0.1", port=free_port(),
                            authenticator=recorder.authenticate, **tls)
    controller.start()
    print(f"READY {controller.port}", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
