#!/usr/bin/env python3
"""Checks of the fake service on its own, with a raw socket client.

    python3 tools/fakeservice/test_fakeservice.py
"""

import hashlib
import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HANDSHAKE = b"<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>\0"
WAIT = 5.0


class Service:
    def __init__(self, scenario="session.scn", *extra):
        self.record = tempfile.NamedTemporaryFile(suffix=".jsonl", delete=False).name
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "fakeservice.py"), "--port", "0", "--deadline", "30",
             "--scenario", os.path.join(HERE, scenario), "--record", self.record] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline()
        assert first.startswith("listening on 127.0.0.1:"), first
        self.port = int(first.rsplit(":", 1)[1])

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def wait_status(self, prefix):
        until = time.monotonic() + WAIT
        while time.monotonic() < until:
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.1)
            if ready:
                line = self.proc.stdout.readline()
                if line.startswith(prefix):
                    return line.strip()
        raise AssertionError("no status " + prefix)

    def stop(self):
        if self.proc.poll() is None:
            self.command("quit")
            try:
                self.proc.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stdin.close()
        with open(self.record) as f:
            records = [json.loads(line) for line in f]
        os.unlink(self.record)
        return records


class Client:
    def __init__(self, port, handshake=HANDSHAKE):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.buffer = b""
        if handshake:
            self.sock.sendall(handshake)

    def send(self, text):
        self.sock.sendall(text.encode("latin-1") + b"\0")

    def line(self, ending=b"\0"):
        while ending not in self.buffer:
            data = self.sock.recv(4096)
            if not data:
                raise EOFError(self.buffer)
            self.buffer += data
        line, _, self.buffer = self.buffer.partition(ending)
        return line.decode("latin-1")

    def closed(self):
        try:
            while True:
                data = self.sock.recv(4096)
                if not data:
                    return True
                self.buffer += data
        except socket.timeout:
            return False

    def close(self):
        self.sock.close()


def login(player="tester", password="secret", passid="1001"):
    return ("<m2c><login><player>%s</player><licensee>L</licensee><password>%s</password><passid>%s</passid>"
            "<game>zarn</game><lobby>Room 1</lobby><matcher>lite</matcher><team>0</team></login></m2c>"
            % (player, password, passid))


class FakeServiceTest(unittest.TestCase):
    def setUp(self):
        self.service = None

    def tearDown(self):
        if self.service and self.service.proc.poll() is None:
            self.service.stop()

    def start(self, *args):
        self.service = Service(*args)
        return self.service

    def test_session_answers_and_records_every_frame(self):
        s = self.start()
        c = Client(s.port)
        self.assertEqual(c.line(), "<orid>4711</orid>")
        c.send(login())
        self.assertEqual(c.line(), "<c2m><login-result><result>true</result><session-id>S-1-77</session-id>"
                                   "<player>tester</player></login-result></c2m>")
        self.assertIn("<player>tester</player>", c.line())
        self.assertEqual(c.line(), "<c2m><lobby><remove>carol</remove></lobby></c2m>")
        c.send("<m2c><lobbychat>hi &amp; bye</lobbychat></m2c>")
        self.assertEqual(c.line(), "<c2m><lobbychat><player>tester</player><msg>hi &amp; bye</msg></lobbychat></c2m>")
        c.send("<m2c><get-profile>nobody</get-profile></m2c>")
        self.assertEqual(c.line(), "<c2m><no-player>nobody</no-player></c2m>")
        c.send("<m2c><get-stats>tester</get-stats></m2c>")
        self.assertEqual(c.line(), "<c2m><stats><cr>0</cr><ber>0</ber><ngp>0</ngp><hs>0</hs><tp>0</tp><lg></lg></stats></c2m>")
        c.send("<m2c><logout/></m2c>")
        self.assertTrue(c.closed())
        c.close()
        records = s.stop()
        self.assertEqual(records[0], {"conn": 1, "event": "open"})
        self.assertEqual(records[1], {"conn": 1, "in": HANDSHAKE[:-1].decode(), "handshake": True})
        ins = [r["in"] for r in records if "in" in r]
        self.assertEqual(ins[1:], [login(), "<m2c><lobbychat>hi &amp; bye</lobbychat></m2c>",
                                   "<m2c><get-profile>nobody</get-profile></m2c>",
                                   "<m2c><get-stats>tester</get-stats></m2c>", "<m2c><logout/></m2c>"])
        self.assertEqual(records[-1], {"conn": 1, "event": "closed", "by": "service"})

    def test_login_forms(self):
        orid = "4711"
        digest = hashlib.md5((orid + "secret").encode()).hexdigest()
        wrong = hashlib.md5(("-1" + "secret").encode()).hexdigest()
        cases = [
            (login(), True),
            (login(password=digest, passid=orid), True),
            (login(password=wrong, passid=orid), False),
            (login(password=wrong, passid="-1"), False),
            (login(password="nope"), False),
            (login(passid="999"), False),
            (login(player="stranger"), False),
        ]
        s = self.start()
        for message, ok in cases:
            c = Client(s.port)
            self.assertEqual(c.line(), "<orid>4711</orid>")
            c.send(message)
            reply = c.line()
            self.assertEqual("<result>true</result>" in reply, ok, message)
            if not ok:
                self.assertIn("<message>Wrong player name or password.</message>", reply)
            c.close()

    def test_batched_frame_is_unwrapped(self):
        s = self.start()
        c = Client(s.port)
        c.line()
        c.send("<m2c><m2cm><get-stats>tester</get-stats></m2cm><m2cm><heartbeat/></m2cm></m2c>")
        self.assertIn("<stats>", c.line())
        c.close()
        records = s.stop()
        batch = [r for r in records if "batch" in r]
        self.assertEqual(batch[0]["batch"], ["<m2c><get-stats>tester</get-stats></m2c>", "<m2c><heartbeat/></m2c>"])

    def test_bad_handshakes_are_refused(self):
        s = self.start()
        for bad in (HANDSHAKE[:-1] + b"\n", b"<hdr>nope</hdr>\0", HANDSHAKE[:-1] + b"x\0"):
            c = Client(s.port, bad)
            self.assertTrue(c.closed(), bad)
            self.assertEqual(c.buffer, b"")
            c.close()
        records = s.stop()
        self.assertEqual(sum(1 for r in records if r.get("event") == "bad-handshake"), 3)

    def test_line_endings(self):
        for name, ending in (("nul", b"\0"), ("lf", b"\n"), ("crlf", b"\r\n")):
            s = self.start("session.scn", "--ending", name)
            c = Client(s.port)
            self.assertEqual(c.line(ending), "<orid>4711</orid>")
            c.close()
            s.stop()

    def test_half_line_waits_for_continue(self):
        s = self.start()
        c = Client(s.port)
        c.line()
        s.command("play half")
        s.wait_status("half 1")
        c.sock.settimeout(0.2)
        self.assertFalse(c.closed())
        self.assertTrue(c.buffer and b"\0" not in c.buffer)
        s.command("continue")
        c.sock.settimeout(WAIT)
        self.assertEqual(c.line(), "<c2m><system-msg>two halves</system-msg></c2m>")
        c.close()

    def test_cut_line_and_close_after_login(self):
        s = self.start()
        c = Client(s.port)
        c.line()
        s.command("play cut")
        self.assertTrue(c.closed())
        self.assertTrue(c.buffer.startswith(b"<c2m><system-msg>") and b"\0" not in c.buffer)
        c.close()
        s.stop()
        s = self.start("close-after-login.scn")
        c = Client(s.port)
        c.line()
        c.send(login())
        self.assertIn("<result>true</result>", c.line())
        self.assertTrue(c.closed())
        c.close()

    def test_rooms_follow_the_lobby_port_joins_and_commands(self):
        import urllib.request
        s = self.start("session.scn", "--web-port", "0", "--web-no-tls")
        # The status lines come straight after the first one, already buffered: read, not select.
        def status(prefix):
            while True:
                line = s.proc.stdout.readline()
                self.assertTrue(line, "no status " + prefix)
                if line.startswith(prefix):
                    return line.strip()

        web_port = int(status("web listening on").rsplit(":", 1)[1])

        def get(path):
            with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (web_port, path), timeout=WAIT) as reply:
                return reply.read().decode("utf-8")

        rooms = get("RoomListServlet?type=Zarnival+Team")
        self.assertIn("<host>127.0.0.1:%d</host><name>Team Spirit_2</name><numPlayers>4</numPlayers>" % s.port, rooms)
        c = Client(s.port)
        c.line()
        c.send(login().replace("Room 1", "Team Spirit_2").replace("<team>0</team>", "<team>-2</team>"))
        self.assertIn("<result>true</result>", c.line())
        self.assertIn("<name>Team Spirit_2</name><numPlayers>5</numPlayers>", get("RoomListServlet?type=Zarnival+Team"))
        self.assertIn("<player><name>tester</name><team>0</team>", get("PlayerListServlet?room=Team+Spirit"))
        c.close()
        until = time.monotonic() + WAIT
        while "tester" in get("PlayerListServlet?room=Team+Spirit") and time.monotonic() < until:
            time.sleep(0.05)
        self.assertNotIn("tester", get("PlayerListServlet?room=Team+Spirit"))
        self.assertIn("<name>Team Spirit_2</name><numPlayers>4</numPlayers>", get("RoomListServlet?type=Zarnival+Team"))

        s.command('room Solo "New Room_13" 4 0 1')
        self.assertEqual(status("web room"), "web room Solo New Room_13 4 0 1")
        self.assertIn("<name>New Room_13</name><numPlayers>4</numPlayers>", get("RoomListServlet?type=Zarnival+Solo"))
        s.command('player "New Room" zed -1 5')
        status("web player")
        self.assertIn("<name>zed</name>", get("PlayerListServlet?room=New+Room"))
        s.command("slow-players New\\ Room 400")
        status("web slow-players")
        start = time.monotonic()
        get("PlayerListServlet?room=New+Room")
        self.assertGreaterEqual(time.monotonic() - start, 0.35)
        s.command("room-remove Solo New\\ Room_13")
        status("web room-remove")
        self.assertNotIn("New Room_13", get("RoomListServlet?type=Zarnival+Solo"))

    def test_service_pages_show_their_heading_and_the_way_back(self):
        import urllib.request
        s = self.start("session.scn", "--web-port", "0", "--web-no-tls")
        while True:
            line = s.proc.stdout.readline()
            self.assertTrue(line, "no web status line")
            if line.startswith("web listening on"):
                break
        web_port = int(line.rsplit(":", 1)[1])
        pages = [("dispatchEditProfile.do?method=myprofile&pg=account", "Account"),
                 ("dispatchEditProfile.do?method=myprofile", "Profile"),
                 ("zarnival/help/help.jsp?faq=gettingstarted", "Help"), ("Buddy.do?method=form", "Friends"),
                 ("SubmitQuestion.do", "Submit a Question"), ("Avatar.do?method=builder", "Avatar Builder")]
        for path, heading in pages:
            with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (web_port, path), timeout=WAIT) as reply:
                body = reply.read().decode("utf-8")
            self.assertIn("<h1>%s</h1>" % heading, body, path)
            self.assertIn('<a href="link://back/">Back To Game</a>', body, path)

    def test_deadline_stops_the_service(self):
        proc = subprocess.run([sys.executable, os.path.join(HERE, "fakeservice.py"), "--deadline", "0.5"],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=WAIT)
        self.assertEqual(proc.returncode, 0)
        self.assertTrue(proc.stdout.rstrip().endswith("stopped deadline"))


if __name__ == "__main__":
    unittest.main()
