#!/usr/bin/env python3
"""Local stand-in for the Zarnival game service: its web side.

The service's web pages on 127.0.0.1: the sign-in page, the sign-out page, the account,
help and other service pages, a join page, a downtime page, a page that fails, and a
second port whose pages try link commands they must not be allowed to give. HTTP and
HTTPS share one port (the first byte of a connection tells them apart); the test
certificate and its CA are generated at start with the openssl command, and without it
the side runs HTTP only.

    web.py --port 0 [--foreign-port 0] [--record FILE] [--account NAME PASS PID]...
           [--pc1-key KEY] [--login-redirect URL] [--deadline SECONDS]

stdout: "web listening on 127.0.0.1:PORT", "web foreign on 127.0.0.1:PORT", then
"web ca PATH" (the CA file that signed the certificate) or "web tls off REASON"; then,
unless --record names a file, one JSON line per request. Type "quit" to stop.

Every request is recorded as one JSON object: side ("main" or "foreign"), scheme, method,
path, query, body_length, content_type, status. Bodies are never recorded.

fakeservice.py starts the same side with --web-port (see README.md). Pages are a table
of path -> handler (WebSide.routes), so further endpoints are one entry each.
"""

import argparse
import html
import http.server
import json
import os
import shlex
import shutil
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import struct
import zlib

from cipher import PC1

MAX_BODY = 1 << 20
SNIFF_SECONDS = 5.0
TITLE = "Zarnival"
LOGIN_FAILED_REASON = "Wrong user name or password."

# Service pages the client opens from its buttons: path -> heading.
SERVICE_PAGES = {
    "/dispatchEditProfile.do": None,  # heading depends on pg (account or profile)
    "/zarnival/help/help.jsp": "Help",
    "/Buddy.do": "Friends",
    "/SubmitQuestion.do": "Submit a Question",
    "/Avatar.do": "Avatar Builder",
    "/GetUsername.do": "Forgot Your User Name?",
    "/GetPassword.do": "Forgot Your Password?",
    "/Register.do": "Register",
}


# The lobby servlets: the population counts, the room lists by type and the players of
# each room. Types and rooms not listed answer an empty list; "Broken" answers text that
# is not XML. "{lobby}" in a host stands for the lobby's own address, so rooms can be
# joined whatever port the lobby took. The rooms cover the lists' rules: more solo rooms
# than the list has rows, full rooms (10 solo, 20 team) and one short of full, locked
# rooms, rooms with and without full chat, and a host without a port.
POPULATION = {"solo": "1", "team": "2", "qc": "12345", "newq": "7", "lu": "2026-12-01", "nrd": "Monday"}
ROOMS = {
    # type -> rooms: host, name, numPlayers, locked ("" gives an empty element), fullchat
    "Solo": [("{lobby}", "Fun Room_1", "3", "0", "1"),
             ("127.0.0.1", "Quiet_2", "0", "", "0"),
             ("{lobby}", "Busy Bees_3", "9", "0", "1"),
             ("{lobby}", "Packed House_4", "10", "0", "1"),
             ("{lobby}", "Night Owls_5", "5", "0", "1"),
             ("{lobby}", "Early Birds_6", "2", "0", "0"),
             ("{lobby}", "Closed Door_7", "4", "1", "1"),
             ("{lobby}", "Trivia Den_8", "7", "0", "0"),
             ("{lobby}", "Sunny Side_9", "1", "0", "1"),
             ("{lobby}", "Full Circle_10", "10", "0", "0"),
             ("{lobby}", "Game Night_11", "6", "0", "1"),
             ("{lobby}", "Slowpoke_12", "2", "0", "1")],
    "Team": [("{lobby}", "Red vs Blue_1", "6", "1", "0"),
             ("{lobby}", "Team Spirit_2", "4", "0", "1"),
             ("{lobby}", "Almost There_3", "19", "0", "1"),
             ("{lobby}", "Stadium_4", "20", "0", "1"),
             ("{lobby}", "Locker Room_5", "8", "1", "1"),
             ("{lobby}", "Open Field_6", "0", "0", "0")],
    "Episode": [("{lobby}", "Episode One_1", "1", "0", "0")],
}
PLAYERS = {
    # base room name -> players: name, team, points
    "Fun Room": [("anna", "-1", "1200"), ("bob & co", "-1", "30")],
    "Busy Bees": [("bee%d" % i, "-1", str(100 * i)) for i in range(1, 10)],
    "Packed House": [("guest%d@mail" % i, "-1", str(50 * i)) for i in range(1, 11)],
    "Night Owls": [("owl", "-1", "10"), ("hoot", "-1", "20"), ("moon", "-1", "30"), ("star", "-1", "40"),
                   ("dusk", "-1", "50")],
    "Slowpoke": [("snail", "-1", "5"), ("turtle", "-1", "6")],
    "Red vs Blue": [("carl", "0", "500"), ("dora", "1", "700")],
    "Team Spirit": [("rosa", "0", "300"), ("ruby", "0", "200"), ("bleu", "1", "400"), ("navy", "1", "100")],
    "Almost There": [("red%d" % i, "0", str(i)) for i in range(1, 10)] +
                    [("blue%d" % i, "1", str(i)) for i in range(1, 11)],
    "Stadium": [("red%d" % i, "0", str(i)) for i in range(1, 11)] +
               [("blue%d" % i, "1", str(i)) for i in range(1, 11)],
}
# The player list of this base room name answers only after this many milliseconds (the
# "slow-players" command sets it for any room, at most SLOW_LIMIT_MS).
SLOW_ROOM = "Slowpoke"
SLOW_ROOM_MS = 1500
SLOW_LIMIT_MS = 5000
BROKEN_XML = "<rooms><room><name>unclosed"
# Avatars: a name starting with "missing" has none (404), with "broken" gets bytes that are
# no image, "slow-MS" waits MS milliseconds (at most 5000) first.
AVATAR_SIZE = 64
AVATAR_SLOW_LIMIT_MS = SLOW_LIMIT_MS


def xml_text(text):
    return html.escape(text, quote=False)


def png_image(width, height, rgb):
    """A plain RGB PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def avatar_colour(name):
    """The colour of a player's avatar: from the name, so a test can tell avatars apart."""
    digest = zlib.crc32(name.encode("utf-8"))
    return (digest & 0xFF, (digest >> 8) & 0xFF, (digest >> 16) & 0xFF)


def make_certificates(directory):
    """A CA and a certificate for 127.0.0.1/localhost signed by it, with openssl.
    Returns (ca, cert, key) paths, or raises OSError with the reason."""
    openssl = shutil.which("openssl")
    if not openssl:
        raise OSError("no openssl command")
    ca_key, ca = os.path.join(directory, "ca.key"), os.path.join(directory, "ca.pem")
    key, csr, cert = (os.path.join(directory, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(directory, "server.ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "extendedKeyUsage=serverAuth\n")
    steps = [
        [openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
         "-days", "2", "-subj", "/CN=Zarnival fake service test CA"],
        [openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
         "-subj", "/CN=127.0.0.1"],
        [openssl, "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
         "-out", cert, "-days", "2", "-extfile", ext],
    ]
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        if done.returncode != 0:
            raise OSError("openssl failed: %s" % done.stderr.decode("latin-1").strip().splitlines()[-1:])
    return ca, cert, key


def page(body, refresh=None):
    """A page of the service; refresh: an address the page opens at once."""
    head = "<title>%s</title>" % TITLE
    if refresh:
        head += '<meta http-equiv="refresh" content="0; url=%s">' % html.escape(refresh)
    return "<html><head>%s</head><body>%s</body></html>" % (head, body)


def link(href, text):
    return '<a href="%s">%s</a>' % (html.escape(href), html.escape(text))


def back_to_game():
    return "<hr>" + link("link://back/", "Back To Game")


def link_address(command, **params):
    """link://COMMAND/?k=v&... with the values percent-encoded (spaces as %20: the game
    reads parameters with "+" left as it is)."""
    query = urllib.parse.urlencode([(k, v) for k, v in params.items() if v is not None], quote_via=urllib.parse.quote)
    return "link://%s/?%s" % (command, query) if query else "link://%s/" % command


class Reply:
    def __init__(self, status=200, body="", content_type="text/html; charset=utf-8", headers=None):
        self.status = status
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.content_type = content_type
        self.headers = headers or []


class Request:
    def __init__(self, side, scheme, method, path, query, headers, body):
        self.side = side
        self.scheme = scheme
        self.method = method
        self.path = path
        self.query_text = query
        self.query = urllib.parse.parse_qs(query, keep_blank_values=True)
        self.headers = headers
        self.body = body

    def arg(self, name, default=""):
        values = self.query.get(name)
        return values[0] if values else default

    def form(self):
        """The form fields of a url-encoded POST body (UTF-8), or None for another type."""
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype != "application/x-www-form-urlencoded":
            return None
        fields = urllib.parse.parse_qs(self.body.decode("latin-1"), keep_blank_values=True,
                                       encoding="utf-8", errors="strict") if self.body else {}
        return {k: v[0] for k, v in fields.items()}


class WebSide:
    """The pages of the main port and of the foreign port, and the request record."""

    def __init__(self, record, accounts=None, pc1_key=None, login_redirect="", port=0, foreign_port=0,
                 tls=True):
        self.record_line = record
        self.lobby = "127.0.0.1:11999"
        self.data_lock = threading.Lock()
        self.rooms = {kind: [list(room) for room in rooms] for kind, rooms in ROOMS.items()}
        self.players = {room: list(players) for room, players in PLAYERS.items()}
        self.slow = {SLOW_ROOM: SLOW_ROOM_MS}
        self.accounts = dict(accounts or {"tester": ("secret", "1001")})  # name -> (password, pid)
        self.pc1 = PC1(pc1_key) if pc1_key else None
        self.login_redirect = login_redirect
        self.routes = {
            "/": self.home,
            "/index.jsp": self.home,
            "/Login.do": self.login,
            "/zarnival/login/logoutt.jsp": self.logout,
            "/Join.do": self.join,
            "/downtime.jsp": self.downtime,
            "/fail": self.fail,
            "/test/links": self.test_links,
            "/test/echo": self.test_echo,
            "/test/input": self.test_input,
            "/RoomListServlet": self.room_list_servlet,
            "/PlayerListServlet": self.player_list_servlet,
            "/avatar": self.avatar,
        }
        for path in SERVICE_PAGES:
            self.routes[path] = self.service_page
        self.tls_context = None
        self.ca_path = None
        self.tls_off_reason = ""
        self.cert_dir = tempfile.mkdtemp(prefix="fakeservice-web-")
        if tls:
            try:
                self.ca_path, cert, key = make_certificates(self.cert_dir)
                self.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                self.tls_context.load_cert_chain(cert, key)
            except (OSError, ssl.SSLError, subprocess.TimeoutExpired) as e:
                self.tls_context, self.ca_path = None, None
                self.tls_off_reason = str(e) or e.__class__.__name__
        else:
            self.tls_off_reason = "disabled"
        self.main = Server(self, "main", port)
        self.foreign = Server(self, "foreign", foreign_port)
        self.port, self.foreign_port = self.main.port, self.foreign.port

    def start(self):
        for server in (self.main, self.foreign):
            threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05},
                             name="web-" + server.side, daemon=True).start()

    def stop(self):
        for server in (self.main, self.foreign):
            server.shutdown()
            server.server_close()
        shutil.rmtree(self.cert_dir, ignore_errors=True)

    def status_lines(self):
        lines = ["web listening on 127.0.0.1:%d" % self.port, "web foreign on 127.0.0.1:%d" % self.foreign_port]
        lines.append("web ca %s" % self.ca_path if self.ca_path else "web tls off %s" % self.tls_off_reason)
        return lines

    def base(self, side, scheme="http"):
        return "%s://127.0.0.1:%d" % (scheme, self.port if side == "main" else self.foreign_port)

    def handle(self, request):
        if request.side == "foreign":
            return self.foreign_page(request)
        handler = self.routes.get(request.path)
        if handler is None:
            return Reply(404, page("<h1>Not Found</h1>" + back_to_game()))
        return handler(request)

    # Pages of the main port.

    def home(self, request):
        return Reply(body=page("<h1>Zarnival</h1>" + link("/Login.do", "Sign In") + back_to_game()))

    def login(self, request):
        """GET: a sign-in form. POST name and pass: "pass/" with the account's data when
        they match an account, else "loginfail/" with the reason."""
        if request.method != "POST":
            form = ('<form method="post" action="/Login.do%s">'
                    '<input type="text" name="name"><input type="password" name="pass">'
                    '<input type="submit" value="Sign In"></form>'
                    % ("?" + html.escape(request.query_text) if request.query_text else ""))
            return Reply(body=page("<h1>Sign In</h1>" + form + back_to_game()))
        fields = request.form()
        if fields is None:
            return Reply(415, page("<h1>Unsupported form encoding</h1>"))
        name, password = fields.get("name", ""), fields.get("pass", "")
        account = self.accounts.get(name)
        if account is None or account[0] != password:
            target = link_address("loginfail", reason=LOGIN_FAILED_REASON)
            return Reply(body=page("<h1>Sign-in failed</h1>" + link(target, "Continue"), refresh=target))
        redirect = self.login_redirect.replace("{foreign}", self.base("foreign"))
        target = link_address("pass", uname=name, **{"pass": password}, pid=account[1],
                              password=self.pc1.encrypt(password.encode("utf-8")) if self.pc1 else "",
                              returnTo=request.arg("returnTo"), redirect=redirect)
        return Reply(body=page("<h1>Welcome</h1>" + link(target, "Continue"), refresh=target))

    def logout(self, request):
        target = link_address("logout")
        return Reply(body=page("<h1>Signed out</h1>" + link(target, "Continue"), refresh=target))

    def service_page(self, request):
        heading = SERVICE_PAGES[request.path]
        if heading is None:
            heading = "Account" if request.arg("pg") == "account" else "Profile"
        return Reply(body=page("<h1>%s</h1>" % html.escape(heading) + back_to_game()))

    def join(self, request):
        """A room to join: room, serverlink and solo from the query (defaults Two Words, S1,
        false); auto=1 opens the join command at once."""
        # The room's spaces travel as "+", which the game turns back into spaces.
        room = urllib.parse.quote_plus(request.arg("room", "Two Words"))
        target = link_address("join", serverlink=request.arg("serverlink", "S1"), solo=request.arg("solo", "false"))
        target = target.replace("/?", "/?room=%s&" % room, 1)
        body = "<h1>Join a Room</h1>" + link(target, "Join") + back_to_game()
        return Reply(body=page(body, refresh=target if request.arg("auto") == "1" else None))

    def downtime(self, request):
        target = link_address("downtime")
        return Reply(body=page("<h1>The service is down for maintenance</h1>" + link(target, "OK"),
                               refresh=target))

    def fail(self, request):
        return Reply(500, page("<h1>Internal Server Error</h1>"))

    def test_links(self, request):
        """Links and forms for driving a browser: another page, a GET form to a link command,
        a POST form to the echo page, and a link back."""
        body = ("<h1>Links</h1>" + link("/zarnival/help/help.jsp?faq=gettingstarted", "Help") +
                '<form action="link://join/" method="get"><input type="hidden" name="room" value="Two Words">'
                '<input type="text" name="serverlink" value="S1"><input type="submit" value="Join"></form>'
                '<form action="/test/echo" method="post"><input type="text" name="name" value="">'
                '<input type="password" name="pass" value=""><input type="submit" value="Send"></form>' +
                back_to_game())
        return Reply(body=page(body))

    def test_input(self, request):
        """A link and a form at fixed places, for real clicks and keys: the link covers the
        top left 300 x 100 pixels and comes first in the Tab order; the form's text field at
        (0, 150) sends its value to a link command."""
        body = ('<a href="link://back/" style="position:absolute;left:0;top:0;width:300px;height:100px;'
                'display:block;background:#cde">Back To Game</a>'
                '<form action="link://join/" method="get" style="position:absolute;left:0;top:150px;margin:0">'
                '<input type="text" name="serverlink" value="" style="width:280px;height:30px">'
                '<input type="submit" value="Join"></form>')
        return Reply(body=page(body))

    def test_echo(self, request):
        """Shows what a POST carried, decoded, so a test can read back the encoding. Only
        the answer holds it, never the record."""
        fields = request.form()
        if fields is None:
            shown = "<p id='type'>%s</p>" % html.escape(request.headers.get("Content-Type") or "")
        else:
            shown = "".join("<p class='field'>%s=%s</p>" % (html.escape(k), html.escape(v))
                            for k, v in sorted(fields.items()))
        return Reply(body=page("<h1>Echo</h1>" + shown + back_to_game()))

    # The lobby servlets and the avatar images.

    def room_list_servlet(self, request):
        """type=pop: the population counts; type=Zarnival TYPE (TYPE Solo, Team, Episode;
        "&auto" may follow): the rooms of that type."""
        kind = request.arg("type")
        if kind == "pop":
            body = "".join("<%s>%s</%s>" % (k, xml_text(v), k) for k, v in POPULATION.items())
            return Reply(body="<population>%s</population>" % body, content_type="text/xml")
        kind = kind[len("Zarnival "):] if kind.startswith("Zarnival ") else None
        if kind == "Broken":
            return Reply(body=BROKEN_XML, content_type="text/xml")
        rooms = []
        with self.data_lock:
            listed = [tuple(room) for room in self.rooms.get(kind, [])]
        for host, name, players, locked, fullchat in listed:
            host = host.replace("{lobby}", self.lobby)
            lock = "<locked/>" if locked == "" else "<locked>%s</locked>" % locked
            rooms.append("<room><host>%s</host><name>%s</name><numPlayers>%s</numPlayers>%s<fullchat>%s</fullchat>"
                         "</room>" % (xml_text(host), xml_text(name), players, lock, fullchat))
        return Reply(body="<rooms>%s</rooms>" % "".join(rooms), content_type="text/xml")

    def player_list_servlet(self, request):
        """room=NAME: the players of that room ("Broken": text that is not XML)."""
        room = request.arg("room")
        if room == "Broken":
            return Reply(body=BROKEN_XML, content_type="text/xml")
        with self.data_lock:
            listed = list(self.players.get(room, []))
            wait_ms = self.slow.get(room, 0)
        if wait_ms:
            time.sleep(wait_ms / 1000.0)
        players = "".join("<player><name>%s</name><team>%s</team><points>%s</points></player>"
                          % (xml_text(name), team, points) for name, team, points in listed)
        return Reply(body="<players>%s</players>" % players, content_type="text/xml")

    def avatar(self, request):
        """method=view&background=true&username=NAME: the player's avatar as a PNG."""
        if request.arg("method") != "view" or request.arg("background") != "true":
            return Reply(400, page("<h1>Bad request</h1>"))
        name = request.arg("username")
        if name.startswith("missing"):
            return Reply(404, page("<h1>No such avatar</h1>"))
        if name.startswith("broken"):
            return Reply(body=b"GIF89a but not really an image", content_type="image/png")
        if name.startswith("big-"):
            # big-W or big-WxH: an image of that size (at most 4000 a side; cheap to send, one colour).
            try:
                dims = [min(max(int(v), 1), 4000) for v in name[len("big-"):].split("x")]
            except ValueError:
                dims = [AVATAR_SIZE]
            width, height = dims[0], dims[-1]
            return Reply(body=png_image(width, height, avatar_colour(name)), content_type="image/png")
        if name.startswith("slow-"):
            try:
                wait_ms = min(max(int(name[len("slow-"):]), 0), AVATAR_SLOW_LIMIT_MS)
            except ValueError:
                wait_ms = 0
            time.sleep(wait_ms / 1000.0)
        return Reply(body=png_image(AVATAR_SIZE, AVATAR_SIZE, avatar_colour(name)), content_type="image/png")

    # The room data at run time: commands, and players joining through the lobby.

    COMMANDS = ("room", "room-remove", "player", "player-remove", "slow-players")

    def command(self, line):
        """One data command (see README.md); returns the status line to print."""
        try:
            words = shlex.split(line)
        except ValueError as e:
            return "error bad command: %s" % e
        if not words or words[0] not in self.COMMANDS:
            return "error bad command: %s" % line.strip()
        verb, args = words[0], words[1:]
        with self.data_lock:
            if verb == "room" and len(args) in (5, 6):
                kind, name, players, locked, fullchat = args[:5]
                host = args[5] if len(args) == 6 else "{lobby}"
                rooms = self.rooms.setdefault(kind, [])
                rooms[:] = [r for r in rooms if r[1] != name] + [[host, name, players, locked, fullchat]]
            elif verb == "room-remove" and len(args) == 2:
                self.rooms[args[0]] = [r for r in self.rooms.get(args[0], []) if r[1] != args[1]]
            elif verb == "player" and len(args) == 4:
                room, name, team, points = args
                listed = self.players.setdefault(room, [])
                listed[:] = [p for p in listed if p[0] != name] + [(name, team, points)]
            elif verb == "player-remove" and len(args) == 2:
                self.players[args[0]] = [p for p in self.players.get(args[0], []) if p[0] != args[1]]
            elif verb == "slow-players" and len(args) == 2 and args[1].isdigit():
                self.slow[args[0]] = min(int(args[1]), SLOW_LIMIT_MS)
            else:
                return "error bad command: %s" % line.strip()
        return "web %s %s" % (verb, " ".join(args))

    def player_joined(self, lobby, player, team):
        """A player signed in to the lobby room of that full name: listed with its players
        and counted in its room list entry. Team -2 (any) takes the smaller team of a team
        room, else none."""
        base = lobby.rsplit("_", 1)[0] if "_" in lobby else lobby
        with self.data_lock:
            room = next((r for kind, rooms in self.rooms.items() for r in rooms if r[1] == lobby), None)
            is_team = any(r[1] == lobby for r in self.rooms.get("Team", []))
            listed = self.players.setdefault(base, [])
            if team not in ("0", "1"):
                if is_team:
                    reds = sum(1 for p in listed if p[1] == "0")
                    team = "0" if reds <= len(listed) - reds else "1"
                else:
                    team = "-1"
            listed[:] = [p for p in listed if p[0] != player] + [(player, team, "0")]
            if room is not None:
                room[2] = str(int(room[2]) + 1 if room[2].isdigit() else 1)

    def room_locked(self, lobby, locked):
        """The room of that full name locked or opened by its players' vote."""
        with self.data_lock:
            for rooms in self.rooms.values():
                for room in rooms:
                    if room[1] == lobby:
                        room[3] = "1" if locked else "0"

    def player_left(self, lobby, player):
        base = lobby.rsplit("_", 1)[0] if "_" in lobby else lobby
        with self.data_lock:
            listed = self.players.get(base, [])
            if not any(p[0] == player for p in listed):
                return
            listed[:] = [p for p in listed if p[0] != player]
            for rooms in self.rooms.values():
                for room in rooms:
                    if room[1] == lobby and room[2].isdigit() and int(room[2]) > 0:
                        room[2] = str(int(room[2]) - 1)

    # The foreign port: pages from somewhere else that try to sign the player in.

    def foreign_page(self, request):
        target = link_address("pass", uname="intruder", **{"pass": "x"}, pid="666")
        return Reply(body=page("<h1>Elsewhere</h1>" + link(target, "Free Points") + back_to_game(),
                               refresh=target if request.arg("auto") == "1" else None))

    def record(self, **fields):
        self.record_line(fields)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeZarnivalWeb/1"
    timeout = 10

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if not 0 <= length <= MAX_BODY:
            self.send(Reply(413, page("<h1>Too large</h1>")), length)
            return
        self.answer(self.rfile.read(length))

    def answer(self, body):
        path, _, query = self.path.partition("?")
        request = Request(self.server.side, self.scheme, self.command, path, query, self.headers, body)
        try:
            reply = self.server.web.handle(request)
        except (UnicodeDecodeError, ValueError):
            reply = Reply(400, page("<h1>Bad request</h1>"))
        self.send(reply, len(body))

    def send(self, reply, body_length):
        path, _, query = self.path.partition("?")
        self.server.web.record(web=self.server.side, scheme=self.scheme, method=self.command, path=path,
                               query=query, body_length=body_length,
                               content_type=self.headers.get("Content-Type") or "", status=reply.status)
        self.send_response(reply.status)
        self.send_header("Content-Type", reply.content_type)
        self.send_header("Content-Length", str(len(reply.body)))
        for name, value in reply.headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(reply.body)

    def log_message(self, format, *args):  # the record is the log
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, web, side, port):
        self.web = web
        self.side = side
        super().__init__(("127.0.0.1", port), Handler)
        self.port = self.server_address[1]

    def finish_request(self, request, client_address):
        """Runs on the connection's own thread: a TLS handshake when the first byte is one."""
        scheme = "http"
        try:
            request.settimeout(SNIFF_SECONDS)
            first = request.recv(1, socket.MSG_PEEK)
            if first == b"\x16":
                if self.web.tls_context is None:
                    return
                request = self.web.tls_context.wrap_socket(request, server_side=True)
                scheme = "https"
            request.settimeout(None)
        except (OSError, ssl.SSLError) as e:
            self.web.record(web=self.side, event="tls-refused" if isinstance(e, ssl.SSLError) else "error",
                            text=str(e))
            return
        handler_class = type("BoundHandler", (Handler,), {"scheme": scheme})
        try:
            handler_class(request, client_address, self)
        except (OSError, ssl.SSLError):
            pass
        finally:
            if scheme == "https":
                request.close()


def parse_accounts(items):
    accounts = {}
    for name, password, pid in items or []:
        accounts[name] = (password, pid)
    return accounts or None


def add_arguments(parser, prefix=""):
    """The web side's options; fakeservice.py adds them with the prefix "web-"."""
    parser.add_argument("--%sforeign-port" % prefix, type=int, default=0,
                        help="port of the foreign pages; 0 picks a free one")
    parser.add_argument("--%saccount" % prefix, nargs=3, action="append", metavar=("NAME", "PASS", "PID"),
                        help="an account the sign-in page accepts (default tester secret 1001)")
    parser.add_argument("--%spc1-key" % prefix, help="16-character key: the sign-in page then hands back "
                        "the password enciphered (else the password parameter is empty)")
    parser.add_argument("--%slogin-redirect" % prefix, default="",
                        help="redirect address of a good sign-in ({foreign} is the foreign base address)")
    parser.add_argument("--%sno-tls" % prefix, action="store_true", help="HTTP only")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local fake Zarnival web pages (127.0.0.1 only).")
    parser.add_argument("--port", type=int, default=0, help="port of the service's pages; 0 picks a free one")
    parser.add_argument("--record", help="write the request records to this file instead of stdout")
    parser.add_argument("--deadline", type=float, default=600.0, help="stop after this many seconds")
    parser.add_argument("--lobby-port", type=int, default=11999, help="the lobby port the room hosts name")
    add_arguments(parser)
    args = parser.parse_args(argv)
    lock = threading.Lock()
    record_file = open(args.record, "w", encoding="ascii") if args.record else None

    def emit(text, to_file=False):
        with lock:
            if to_file and record_file:
                record_file.write(text + "\n")
                record_file.flush()
            else:
                sys.stdout.write(text + "\n")
                sys.stdout.flush()

    try:
        web = WebSide(lambda fields: emit(json.dumps(fields, separators=(",", ":")), True),
                      parse_accounts(args.account), args.pc1_key, args.login_redirect, args.port,
                      args.foreign_port, not args.no_tls)
    except (OSError, ValueError) as e:
        print("web: %s" % e, file=sys.stderr)
        return 2
    web.lobby = "127.0.0.1:%d" % args.lobby_port
    web.start()
    for line in web.status_lines():
        emit(line)
    stop = threading.Event()

    def read_commands():
        for line in sys.stdin:
            if line.strip() == "quit":
                stop.set()
                return
            if line.strip():
                emit(web.command(line))

    threading.Thread(target=read_commands, daemon=True).start()
    until = time.monotonic() + args.deadline
    while not stop.wait(0.1) and time.monotonic() < until:
        pass
    web.stop()
    emit("web stopped")
    if record_file:
        record_file.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
