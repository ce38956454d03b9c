#!/usr/bin/env python3
"""Local stand-in for the Zarnival game service: the lobby server.

It speaks the lobby protocol over TCP on 127.0.0.1 only, written from the protocol
itself and sharing no code with the client, so that tests check the client against an
independent peer.

    fakeservice.py --port 0 [--scenario FILE] [--record FILE] [--deadline SECONDS]
                   [--web-port 0 [web options, see web.py]]

stdout: the first line is "listening on 127.0.0.1:PORT"; then one status word a line
("open N", "closed N", "half N", "played NAME N", "sent N", "error ...", "stopped WHY")
and, unless --record names a file, one JSON line per frame and event.

stdin takes commands, one a line:
    quit                 stop now
    play NAME [CONN]     run the scenario's "on command NAME" block on CONN (default: all)
    send CONN TEXT       send TEXT as one server line on CONN
    continue [CONN]      end the pause of a "send-half" early
    close CONN           close CONN from the service side

The scenario file format is described in README.md beside this file.
"""

import argparse
import hashlib
import json
import os
import queue
import re
import select
import shlex
import socket
import sys
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

HANDSHAKE = b"<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>"
HANDSHAKE_SECONDS = 10.0
MAX_FRAME = 1 << 20
POLL_SECONDS = 0.05
ENDINGS = {"nul": b"\0", "lf": b"\n", "crlf": b"\r\n"}
BATCH_ROOTS = ("g2c", "m2c", "f2c")
DEFAULT_SCENARIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lobby.scn")


class ScenarioError(Exception):
    pass


class Scenario:
    """Accounts, canned answers and scripted server lines, read from a scenario file.

    Top-level lines are directives; "on TRIGGER" starts a block whose indented lines are
    actions, run in order each time the trigger fires.
    """

    ACTIONS = {"send", "send-half", "send-cut", "pause", "close", "silence", "ending"}
    LOGIN_MODES = {"check", "ok", "ok-empty-player", "fail"}

    def __init__(self):
        self.orid = "4711"
        self.session = "fake-session-{conn}"
        self.accounts = {}  # player -> (password, passid or None)
        self.login_mode = "check"
        self.login_fail_message = ""
        self.login_failed_message = "Wrong player name or password."
        self.profiles = {}  # player -> {field: text}
        self.stats = {}  # player -> {field: text}
        self.awards = {}  # player -> [(type, num, value)]
        self.ending = "nul"
        self.rules = {}  # trigger -> [(action, args, line number)]

    @classmethod
    def load(cls, path):
        scenario = cls()
        with open(path, encoding="latin-1") as f:
            scenario.parse(f.read().splitlines(), path)
        return scenario

    def parse(self, lines, name="scenario"):
        block = None
        for number, line in enumerate(lines, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            where = "%s:%d" % (name, number)
            if line[0] in " \t":
                if block is None:
                    raise ScenarioError("%s: action outside an 'on' block" % where)
                block.append(self.parse_action(stripped, where))
                continue
            word, _, rest = stripped.partition(" ")
            rest = rest.strip()
            if word == "on":
                if not rest:
                    raise ScenarioError("%s: 'on' needs a trigger" % where)
                block = self.rules.setdefault(" ".join(rest.split()), [])
            else:
                block = None
                self.parse_directive(word, rest, where)

    def parse_directive(self, word, rest, where):
        args = shlex.split(rest) if rest else []
        if word == "orid" and len(args) == 1:
            self.orid = args[0]
        elif word == "session" and len(args) == 1:
            self.session = args[0]
        elif word == "account" and len(args) in (2, 3):
            self.accounts[args[0]] = (args[1], args[2] if len(args) == 3 else None)
        elif word == "login" and args and args[0] in self.LOGIN_MODES:
            self.login_mode = args[0]
            self.login_fail_message = " ".join(args[1:])
        elif word == "login-failed-message":
            self.login_failed_message = rest
        elif word in ("profile", "stats") and args:
            table = self.profiles if word == "profile" else self.stats
            fields = table.setdefault(args[0], {})
            for pair in args[1:]:
                key, eq, value = pair.partition("=")
                if not eq:
                    raise ScenarioError("%s: expected key=value, got %r" % (where, pair))
                fields[key] = value
        elif word == "award" and len(args) == 4:
            try:
                self.awards.setdefault(args[0], []).append(tuple(int(a) for a in args[1:]))
            except ValueError:
                raise ScenarioError("%s: award needs three numbers" % where) from None
        elif word == "ending" and len(args) == 1 and args[0] in ENDINGS:
            self.ending = args[0]
        else:
            raise ScenarioError("%s: bad directive %r" % (where, (word + " " + rest).strip()))

    def parse_action(self, text, where):
        word, _, rest = text.partition(" ")
        rest = rest.strip()
        if word not in self.ACTIONS:
            raise ScenarioError("%s: unknown action %r" % (where, word))
        if word in ("send", "send-cut") and not rest:
            raise ScenarioError("%s: %s needs a line" % (where, word))
        if word in ("send-half", "pause"):
            ms, _, line = rest.partition(" ")
            if not ms.isdigit() or (word == "send-half" and not line.strip()):
                raise ScenarioError("%s: usage: %s MS%s" % (where, word, " LINE" if word == "send-half" else ""))
            return (word, (int(ms), line.strip()), where)
        if word == "ending" and rest not in ENDINGS:
            raise ScenarioError("%s: ending is one of %s" % (where, ", ".join(ENDINGS)))
        return (word, (rest,), where)

    def knows(self, player):
        return any(player in table for table in (self.accounts, self.profiles, self.stats, self.awards))


def inner_raw(message, tag):
    """The raw text between the first <tag> and the last </tag> of a message, unparsed,
    so that echoes carry the client's bytes (and its escaping) unchanged."""
    start = message.find("<%s>" % tag)
    end = message.rfind("</%s>" % tag)
    if start < 0 or end < start:
        return ""
    return message[start + len(tag) + 2:end]


def unwrap_batch(frame):
    """A frame that carries several messages comes wrapped in one root with each inner
    root renamed (<m2c> to <m2cm> and so on); returns the messages, or None for a plain frame."""
    for root in BATCH_ROOTS:
        head, tail = "<%s>" % root, "</%s>" % root
        if not (frame.startswith(head) and frame.endswith(tail)):
            continue
        inner = frame[len(head):len(frame) - len(tail)]
        if not any(inner.startswith("<%sm>" % r) for r in BATCH_ROOTS):
            return None
        for r in BATCH_ROOTS:
            inner = inner.replace("<%sm>" % r, "<%s>" % r).replace("</%sm>" % r, "</%s>" % r)
        return split_messages(inner)
    return None


def split_messages(text):
    messages, depth, start = [], 0, 0
    for tag in re.finditer(r"<(/?)(g2c|m2c|f2c)>", text):
        if tag.group(1):
            depth -= 1
            if depth == 0:
                messages.append(text[start:tag.end()])
                start = tag.end()
        else:
            if depth == 0:
                start = tag.start()
            depth += 1
    return messages


def child_text(element, name):
    child = element.find(name)
    return (child.text or "").strip() if child is not None else ""


class LobbyConnection:
    """One client of the lobby: handshake, frames in, answers and scripted lines out.
    Everything that touches its socket runs on its own thread; commands from stdin reach
    it through a queue."""

    def __init__(self, service, sock, number):
        self.service = service
        self.scenario = service.scenario
        self.sock = sock
        self.number = number
        self.commands = queue.Queue()
        self.proceed = threading.Event()
        self.buffer = bytearray()
        self.open = True
        self.silent = False
        self.draining = False
        self.peer_closed = False
        self.ending = ENDINGS[service.ending or self.scenario.ending]
        self.orid = None  # the ORID this connection was sent
        self.player = None
        self.lobby = ""  # the room the player signed in to
        self.thread = threading.Thread(target=self.run, name="conn-%d" % number, daemon=True)

    # --- life -------------------------------------------------------------

    def run(self):
        self.record(event="open")
        self.service.status("open", self.number)
        try:
            if self.handshake():
                self.play("connect")
                self.take_frames()
                while self.open and not self.service.stopping.is_set():
                    self.run_commands()
                    if self.open and not self.receive(POLL_SECONDS):
                        break
            if self.open and self.service.stopping.is_set():
                self.drain()
        except OSError as e:
            self.record(event="error", text=str(e))
        finally:
            if self.service.host:
                self.service.host.leave(self)
            self.close("client" if self.peer_closed else "service")
            self.service.status("closed", self.number)

    def close(self, by="service"):
        if self.open:
            self.open = False
            web = getattr(self.service, "web", None)
            if web and self.player and self.lobby:
                web.player_left(self.lobby, self.player)
            if by:
                self.record(event="closed", by=by)
        try:
            self.sock.close()
        except OSError:
            pass

    def handshake(self):
        until = time.monotonic() + HANDSHAKE_SECONDS
        while time.monotonic() < until and not self.service.stopping.is_set():
            end = self.buffer.find(b"\0")
            head = bytes(self.buffer if end < 0 else self.buffer[:end])
            if not HANDSHAKE.startswith(head) or (end >= 0 and head != HANDSHAKE):
                self.record(event="bad-handshake", text=head.decode("latin-1"))
                self.close()
                return False
            if end >= 0:
                del self.buffer[:end + 1]
                self.record(**{"in": head.decode("latin-1"), "handshake": True})
                return True
            if not self.receive(POLL_SECONDS, frames=False):
                self.record(event="bad-handshake", text=head.decode("latin-1"))
                return False
        self.record(event="bad-handshake", text="timeout")
        self.close()
        return False

    def receive(self, timeout, frames=True):
        """Waits up to timeout for bytes; False once the client has closed."""
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        data = self.sock.recv(65536)
        if not data:
            self.peer_closed = True
            if self.buffer and frames:
                self.record(event="partial", text=self.buffer.decode("latin-1"))
            return False
        self.buffer += data
        if frames:
            self.take_frames()
        return self.open

    def drain(self):
        """On shut-down, still record what the client had already sent."""
        self.draining = True
        while self.open and self.receive(0):
            ready, _, _ = select.select([self.sock], [], [], 0)
            if not ready:
                break

    def run_commands(self):
        while self.open:
            try:
                command, arg = self.commands.get_nowait()
            except queue.Empty:
                return
            if command == "play":
                self.play("command " + arg)
                self.service.status("played", arg, self.number)
            elif command == "send":
                self.send_line(arg)
                self.service.status("sent", self.number)
            elif command == "close":
                self.close()
            elif command == "host":
                self.send_line(arg)

    # --- the game host's side ----------------------------------------------

    def send_game(self, text):
        """One game message; the host calls from its own thread, so it goes through the queue."""
        self.commands.put(("host", "<c2m><lobbygame>%s</lobbygame></c2m>" % escape(text)))

    def send_game_xml(self, xml):
        self.commands.put(("host", xml))

    def hang_up(self):
        self.commands.put(("close", None))

    # --- frames in --------------------------------------------------------

    def take_frames(self):
        while self.open:
            end = self.buffer.find(b"\0")
            if end < 0:
                if len(self.buffer) > MAX_FRAME:
                    self.record(event="frame-too-long", size=len(self.buffer))
                    self.close()
                return
            frame = self.buffer[:end].decode("latin-1")
            del self.buffer[:end + 1]
            self.handle_frame(frame)

    def handle_frame(self, frame):
        batch = unwrap_batch(frame)
        if batch is None:
            self.record(**{"in": frame})
            self.handle_message(frame)
        else:
            self.record(**{"in": frame, "batch": batch})
            for message in batch:
                self.handle_message(message)

    def handle_message(self, message):
        try:
            root = ET.fromstring(message)
        except ET.ParseError as e:
            self.record(event="bad-xml", text=str(e))
            return
        if root.tag != "m2c":
            self.play(root.tag)  # game and loader messages: nothing built in yet
            return
        for request in root:
            handler = self.HANDLERS.get(request.tag)
            if handler and not self.draining:
                handler(self, request, message)
            if self.service.host and not self.draining:
                if request.tag == "lobbygame":
                    self.service.host.game_message(self, (request.text or "").strip())
                elif request.tag == "lobbychat":
                    self.service.host.chat(self, inner_raw(message, "lobbychat"))
            self.play(request.tag, inner_raw(message, request.tag))

    # --- built-in answers -------------------------------------------------

    def on_login(self, request, message):
        player = child_text(request, "player")
        password = child_text(request, "password")
        passid = child_text(request, "passid")
        mode, scenario = self.scenario.login_mode, self.scenario
        ok, message_text = True, scenario.login_fail_message
        if mode == "fail":
            ok = False
        elif mode == "check":
            account = scenario.accounts.get(player)
            if account is None:
                ok = False
            elif self.orid is not None and passid == self.orid:
                # The digest form: MD5 of the ORID we sent followed by the password.
                digest = hashlib.md5((self.orid + account[0]).encode("latin-1")).hexdigest()
                ok = password == digest
            else:
                ok = password == account[0] and account[1] in (None, passid)
            message_text = scenario.login_failed_message
        if not ok:
            body = "<result>false</result>"
            if message_text:
                body += "<message>%s</message>" % escape(message_text)
            self.send_line("<c2m><login-result>%s</login-result></c2m>" % body)
            self.play("login-failed")
            return
        self.player = player
        self.lobby = child_text(request, "lobby")
        web = getattr(self.service, "web", None)
        if web and self.lobby:
            web.player_joined(self.lobby, player, child_text(request, "team"))
        shown = "" if mode == "ok-empty-player" else escape(player)
        self.send_line("<c2m><login-result><result>true</result><session-id>%s</session-id>"
                       "<player>%s</player></login-result></c2m>" % (escape(self.session_id()), shown))
        self.play("login-ok")
        if self.service.host:
            team = child_text(request, "team")
            self.service.host.join(self, child_text(request, "lobby"), player, int(team) if team.lstrip("-").isdigit() else -1)

    def on_chat(self, request, message):
        self.send_line("<c2m><chat-msg><player>%s</player><text-chat>%s</text-chat></chat-msg></c2m>"
                       % (inner_raw(message, "player"), inner_raw(message, "text-chat")))

    def on_lobbychat(self, request, message):
        self.send_line("<c2m><lobbychat><player>%s</player><msg>%s</msg></lobbychat></c2m>"
                       % (escape(self.player or ""), inner_raw(message, "lobbychat")))

    def on_profile(self, request, message):
        name = (request.text or "").strip()
        if self.unknown(name):
            return
        fields = self.scenario.profiles.get(name, {})
        body = "".join("<%s>%s</%s>" % (k, escape(fields.get(k, "null")), k)
                       for k in ("g", "s", "p", "c", "o", "h", "fq", "pm"))
        self.send_line("<c2m><profile>%s</profile></c2m>" % body)

    def on_stats(self, request, message):
        name = (request.text or "").strip()
        if self.unknown(name):
            return
        fields = dict(self.scenario.stats.get(name, {}))
        rated = self.service.host.rated(name) if self.service.host else None
        if rated:
            # The rating the game host keeps, unless the scenario names one.
            fields.setdefault("cr", str(rated[0]))
            fields.setdefault("ber", str(rated[1]))
        body = "".join("<%s>%s</%s>" % (k, escape(fields.get(k, "0")), k) for k in ("cr", "ber", "ngp", "hs", "tp"))
        body += "<lg>%s</lg>" % escape(fields.get("lg", ""))
        self.send_line("<c2m><stats>%s</stats></c2m>" % body)

    def on_awards(self, request, message):
        name = (request.text or "").strip()
        if self.unknown(name):
            return
        body = "".join("<award><type>%d</type><num>%d</num><value>%d</value></award>" % a
                       for a in self.scenario.awards.get(name, []))
        self.send_line("<c2m><awards>%s</awards></c2m>" % body)

    def unknown(self, name):
        if self.scenario.knows(name) or name in self.service.signed_in() or (self.service.host and self.service.host.knows(name)):
            return False
        self.send_line("<c2m><no-player>%s</no-player></c2m>" % escape(name))
        return True

    HANDLERS = {
        "login": on_login,
        "chat-msg": on_chat,
        "lobbychat": on_lobbychat,
        "get-profile": on_profile,
        "get-stats": on_stats,
        "get-awards": on_awards,
    }

    # --- scripted lines and faults ----------------------------------------

    def session_id(self):
        return self.scenario.session.replace("{conn}", str(self.number))

    def expand(self, text, inner=""):
        for key, value in (("{orid}", self.scenario.orid), ("{player}", escape(self.player or "")),
                           ("{session}", escape(self.session_id())), ("{conn}", str(self.number)),
                           ("{text}", inner)):
            text = text.replace(key, value)
        return text

    def play(self, trigger, inner=""):
        if self.draining:
            return
        for action, args, _where in self.scenario.rules.get(trigger, []):
            if not self.open:
                return
            self.act(action, args, inner)

    def act(self, action, args, inner):
        if action == "send":
            self.send_line(self.expand(args[0], inner))
        elif action == "send-half":
            self.send_half(self.expand(args[1], inner), args[0])
        elif action == "send-cut":
            line = self.expand(args[0], inner)
            if self.write_part(line, "cut"):
                self.close()
        elif action == "pause":
            self.service.stopping.wait(args[0] / 1000.0)
        elif action == "close":
            self.close()
        elif action == "silence":
            self.silent = True
            self.record(event="silence")
        elif action == "ending":
            self.ending = ENDINGS[args[0]]
            self.record(event="ending", value=args[0])

    def send_line(self, line):
        if self.silent or self.draining or not self.open:
            return
        if line.startswith("<orid>") and line.endswith("</orid>"):
            self.orid = line[6:-7].strip()
        self.record(out=line)
        self.write(line.encode("latin-1") + self.ending)

    def write_part(self, line, fault):
        """Sends the first half of a line (at least one byte, never all of it)."""
        if self.silent or self.draining or not self.open:
            return False
        data = line.encode("latin-1")
        self.record(out=line, fault=fault)
        return self.write(data[:max(1, len(data) // 2)])

    def send_half(self, line, pause_ms):
        self.proceed.clear()
        if not self.write_part(line, "half"):
            return
        self.service.status("half", self.number)
        until = time.monotonic() + pause_ms / 1000.0
        while not self.proceed.is_set() and not self.service.stopping.is_set() and time.monotonic() < until:
            self.proceed.wait(POLL_SECONDS)
        data = line.encode("latin-1")
        self.write(data[max(1, len(data) // 2):] + self.ending)

    def write(self, data):
        try:
            self.sock.sendall(data)
            return True
        except OSError as e:
            self.record(event="error", text=str(e))
            self.close(None)
            return False

    def record(self, **fields):
        self.service.record(dict(conn=self.number, **fields))


class LobbyService:
    """The lobby server: accepts clients on 127.0.0.1, one LobbyConnection each, and takes
    commands from stdin until "quit" or the deadline."""

    def __init__(self, scenario, port, record_path=None, deadline=600.0, ending=None):
        self.scenario = scenario
        self.ending = ending
        self.host = None  # the game host (gamehost.py), with --games
        self.deadline = time.monotonic() + deadline
        self.stopping = threading.Event()
        self.why = "deadline"
        self.lock = threading.Lock()
        self.connections = []
        self.record_file = open(record_path, "w", encoding="ascii") if record_path else None
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(8)
        self.listener.settimeout(POLL_SECONDS * 4)
        self.port = self.listener.getsockname()[1]

    def serve(self):
        self.print_line("listening on 127.0.0.1:%d" % self.port)
        web = getattr(self, "web", None)
        for line in web.status_lines() if web else []:
            self.print_line(line)
        threading.Thread(target=self.read_commands, name="stdin", daemon=True).start()
        while not self.stopping.is_set():
            if time.monotonic() > self.deadline:
                self.stop("deadline")
                break
            try:
                sock, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                conn = LobbyConnection(self, sock, len(self.connections) + 1)
                self.connections.append(conn)
            conn.thread.start()
        self.listener.close()
        if web:
            web.stop()
        if self.host:
            self.host.stop()
        for conn in list(self.connections):
            conn.thread.join(timeout=5)
        self.status("stopped", self.why)
        if self.record_file:
            self.record_file.close()

    def stop(self, why):
        if not self.stopping.is_set():
            self.why = why
            self.stopping.set()

    def signed_in(self):
        with self.lock:
            return {c.player for c in self.connections if c.open and c.player}

    def targets(self, which):
        with self.lock:
            conns = [c for c in self.connections if c.open]
        if which is None:
            return conns
        return [c for c in conns if str(c.number) == which]

    def read_commands(self):
        for line in sys.stdin:
            words = line.split(None, 2)
            if not words:
                continue
            command = words[0]
            if command == "quit":
                self.stop("quit")
                return
            if command == "play" and len(words) >= 2:
                extra = words[2].split() if len(words) > 2 else []
                self.queue(extra[0] if extra else None, ("play", words[1]))
            elif command == "send" and len(words) == 3:
                self.queue(words[1], ("send", words[2].rstrip("\r\n")))
            elif command == "continue":
                for conn in self.targets(words[1] if len(words) > 1 else None):
                    conn.proceed.set()
            elif command == "close" and len(words) == 2:
                self.queue(words[1], ("close", None))
            elif command == "clock" and len(words) == 2 and words[1].strip().isdigit() and self.host:
                self.host.set_clock(int(words[1]))
            elif getattr(self, "web", None) and command in self.web.COMMANDS:
                self.status(self.web.command(line))
            else:
                self.status("error", "bad command:", line.strip())

    def queue(self, which, command):
        if command[0] == "play" and "command " + command[1] not in self.scenario.rules:
            self.status("error", "no rule 'on command %s'" % command[1])
            return
        conns = self.targets(which)
        if not conns:
            self.status("error", "no open connection", which or "")
        for conn in conns:
            conn.commands.put(command)

    def status(self, *words):
        self.print_line(" ".join(str(w) for w in words))

    def record(self, fields):
        line = json.dumps(fields, separators=(",", ":"))
        if self.record_file:
            with self.lock:
                self.record_file.write(line + "\n")
                self.record_file.flush()
        else:
            self.print_line(line)

    def print_line(self, text):
        with self.lock:
            try:
                sys.stdout.write(text + "\n")
                sys.stdout.flush()
            except (BrokenPipeError, ValueError):
                self.stopping.set()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local fake Zarnival lobby service (127.0.0.1 only).")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 picks a free one")
    parser.add_argument("--scenario", default=DEFAULT_SCENARIO, help="scenario file (default: lobby.scn)")
    parser.add_argument("--record", help="write the JSON frame records to this file instead of stdout")
    parser.add_argument("--deadline", type=float, default=600.0, help="stop after this many seconds (default 600)")
    parser.add_argument("--ending", choices=sorted(ENDINGS), help="line ending of server lines (overrides the scenario)")
    parser.add_argument("--web-port", type=int, help="also serve the web pages (web.py) on this port; 0 picks one")
    parser.add_argument("--games", action="store_true", help="host live games in the rooms (gamehost.py)")
    parser.add_argument("--bots", type=int, default=3, help="computer players in each room (with --games)")
    parser.add_argument("--time-scale", type=float, default=1.0,
                        help="game seconds per real second (tests); 0: the clock follows 'clock MS' commands")
    parser.add_argument("--always-play", action="store_true", help="rooms play with computer players alone")
    parser.add_argument("--game-seed", type=int, default=1, help="seed of the rooms' random choices")
    parser.add_argument("--bank", help="the question bank (default questions.txt)")
    parser.add_argument("--answer-key", help="key of the answer texts (default [crypto] answerkey of data/cfg/ZarnMP.cfg)")
    import web as web_side
    web_side.add_arguments(parser, "web-")
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535 or not 0 < args.deadline <= 24 * 3600:
        parser.error("port must be 0..65535 and deadline between 0 and one day")
    try:
        scenario = Scenario.load(args.scenario)
    except (OSError, ScenarioError) as e:
        print("fakeservice: %s" % e, file=sys.stderr)
        return 2
    service = LobbyService(scenario, args.port, args.record, args.deadline, args.ending)
    if args.web_port is not None:
        accounts = {name: (password, passid or "") for name, (password, passid) in scenario.accounts.items()}
        try:
            service.web = web_side.WebSide(service.record, web_side.parse_accounts(args.web_account) or accounts,
                                           args.web_pc1_key, args.web_login_redirect, args.web_port,
                                           args.web_foreign_port, not args.web_no_tls)
        except (OSError, ValueError) as e:
            print("fakeservice: web side: %s" % e, file=sys.stderr)
            return 2
        service.web.lobby = "127.0.0.1:%d" % service.port
        service.web.start()
    if args.games:
        import gamehost
        if not 0 <= args.bots <= 12 or not (args.time_scale == 0 or 0.1 <= args.time_scale <= 100):
            parser.error("bots must be 0..12 and the time scale 0 or between 0.1 and 100")
        try:
            bank = gamehost.load_bank(args.bank or gamehost.DEFAULT_BANK)
            key = args.answer_key or gamehost.answer_key_from_config()
            # Computer players only where the listed players leave a seat or two free.
            rooms = []
            for kind, listed in web_side.ROOMS.items():
                for _host, name, players, *_ in listed:
                    free = (20 if kind == "Team" else 10) - 2 - (int(players) if players.isdigit() else 0)
                    rooms.append((name, kind == "Team", max(0, min(args.bots, free))))
            service.host = gamehost.GameHost(bank, key, args.bots, args.time_scale, args.game_seed,
                                             lambda text: service.record({"game": text}), rooms,
                                             getattr(service, "web", None), args.always_play)
        except (OSError, ValueError, gamehost.BankError) as e:
            print("fakeservice: game host: %s" % e, file=sys.stderr)
            return 2
        service.host.thread.start()
    service.serve()
    return 0


if __name__ == "__main__":
    sys.exit(main())
