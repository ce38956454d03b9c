#!/usr/bin/env python3
"""Checks of the game host: the cipher against the client's own values, the question bank,
and whole games played by scripted clients over TCP under a fast time scale.

    python3 tools/fakeservice/test_gamehost.py
"""

import json
import os
import random
import re
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gamehost  # noqa: E402
import web  # noqa: E402
from cipher import PC1  # noqa: E402

HANDSHAKE = b"<hdr><type>ovk</type><num>2.1</num><lang>c++</lang></hdr>\0"
KEY = "w4kz90517QT)!%@^"
SCALE = 80.0


class Cipher(unittest.TestCase):
    # The client's own enciphering of these texts (its known-answer table).
    CASES = [
        ("abcdefghijklmnop", b"Hello", "22.-85.-117.-71.-58."),
        ("abcdefghijklmnop", b"This is a test.", "10.-66.-115.-124.11.41.125.-11.104.-101.-5.-55.112.-12.44."),
        (KEY, b"answer", "91.58.-63.64.113.-56."),
        (KEY, b"Paris", "106.-110.93.-21.-119."),
        (KEY, bytes(range(20)), "58.84.120.82.-35.-23.25.-81.34.80.-90.73.-118.-109.-38.61.104.-114.-126.-44."),
        ("0123456789abcdef", b"a\x00\xff\x80z", "-1.114.33.5.-54."),
    ]

    def test_matches_the_client(self):
        for key, plain, form in self.CASES:
            with self.subTest(form=form):
                self.assertEqual(PC1(key).encrypt(plain), form)
                self.assertEqual(PC1(key).decrypt(form), plain)

    def test_text_form_edges(self):
        c = PC1(KEY)
        self.assertEqual(c.encrypt(b""), "")
        self.assertEqual(c.decrypt(""), b"")
        self.assertEqual(c.decrypt("91.58.-63"), b"an")  # whatever follows the last "." is ignored
        self.assertEqual(c.decrypt(c.encrypt(bytes(range(256)))), bytes(range(256)))


class Bank(unittest.TestCase):
    def test_shipped_bank(self):
        bank = gamehost.load_bank()
        self.assertGreaterEqual(len(bank["round"]), 40)
        self.assertGreaterEqual(len(bank["rushpot"]), 10)
        self.assertGreaterEqual(len(bank["survey"]), 10)
        ids = [q.qid for qs in bank.values() for q in qs]
        self.assertEqual(len(ids), len(set(ids)), "question ids are unique")
        for q in bank["round"] + bank["rushpot"]:
            self.assertTrue(3 <= len(q.answers) <= 7, q.qid)
            points = [p for p, _ in q.answers]
            self.assertEqual(points, sorted(points, reverse=True), q.qid)

    def test_bad_banks_are_refused(self):
        for text in ["round 1 1\nQ two answers\nA 5 X\nA 4 Y\n", "round 1\nQ x\n", "round 1 1\nQ a & b\nA 1 X\nA 1 Y\nA 1 Z\n",
                     "survey 2 x\nA 3 NO\n", "bogus line\n"]:
            with self.subTest(text=text), tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.write(text)
            try:
                with self.assertRaises(gamehost.BankError):
                    gamehost.load_bank(f.name)
            finally:
                os.unlink(f.name)

    def test_question_message_sends_lowest_points_first(self):
        host = gamehost.GameHost(gamehost.load_bank(), KEY, bots=0, rooms=())
        q = gamehost.Question("round", "7", 2, "Name a colour")
        q.answers = [(50, "RED|CRIMSON"), (30, "BLUE"), (20, "GREEN")]
        room = gamehost.Room(host, "R", False, 0)
        fields = room.question_message(q).split("~")
        self.assertEqual(fields[:3], ["q", "7", "2"])
        self.assertEqual(host.pc1.decrypt(fields[3]), b"Name a colour")
        self.assertEqual(fields[5], "3")
        self.assertEqual([fields[6], host.pc1.decrypt(fields[7]), fields[8]], ["73", b"GREEN", "20"])
        self.assertEqual([fields[12], host.pc1.decrypt(fields[13]), fields[14]], ["71", b"RED|CRIMSON", "50"])
        self.assertEqual(q.average(), 72)  # 0.9 × (50 + 30)


class Conn:
    """A connection's sending side, kept."""

    def __init__(self):
        self.sent = []

    def send_game(self, text):
        self.sent.append(text)

    def send_game_xml(self, xml):
        self.sent.append(xml)


class Ratings(unittest.TestCase):
    THRESHOLDS = [0, 1200, 1400, 1600, 1800, 2000, 2200]

    def rank(self, rating):
        return sum(1 for t in self.THRESHOLDS[1:] if rating >= t)

    def test_on_the_scale_of_the_clients_ranks_and_spread_over_them(self):
        self.assertEqual(gamehost.rating_thresholds_from_config(), self.THRESHOLDS)
        host = gamehost.GameHost(gamehost.load_bank(), KEY, bots=0, rooms=())
        ratings = [host.rating_of("bot%d" % i, random.Random(i)) for i in range(60)]
        self.assertTrue(all(0 <= r < 2400 for r in ratings), ratings)
        self.assertEqual({self.rank(r) for r in ratings}, set(range(7)), "every rank has players")
        again = gamehost.GameHost(gamehost.load_bank(), KEY, bots=0, rooms=())
        self.assertEqual(host.rating_of("tester"), again.rating_of("tester"), "a person keeps its rating")
        self.assertEqual(host.rated("tester"), (host.rating_of("tester"),) * 2)
        self.assertIsNone(host.rated("nobody"))

    def test_changes_after_a_game(self):
        cases = [
            # (name, rating, final[, won]) ..., expected new ratings
            ([("a", 1500, 900), ("b", 1500, 100)], {"a": 1516, "b": 1484}),
            ([("a", 2000, 900), ("b", 1200, 100)], {"a": 2000, "b": 1200}),  # the favourite won: as expected
            ([("a", 2000, 100), ("b", 1200, 900)], {"a": 1968, "b": 1232}),  # the underdog won
            ([("a", 1500, 500), ("b", 1500, 500)], {"a": 1500, "b": 1500}),
            ([("a", 10, 0), ("b", 10, 900)], {"a": 0, "b": 26}),
            ([("a", 1300, 800, True)], {"a": 1316}),
            ([("a", 1300, 800, False)], {"a": 1284}),
        ]
        for players, expected in cases:
            with self.subTest(players=players):
                self.assertEqual(gamehost.rating_changes(players), expected)


class Survey(unittest.TestCase):
    def test_a_question_comes_again_only_once_every_one_was_asked(self):
        host = gamehost.GameHost(gamehost.load_bank(), KEY, bots=0, rooms=())
        room = gamehost.Room(host, "S_1", False, 0)
        conn = Conn()
        p = gamehost.Player("tester", 0, conn)
        n = len(host.bank["survey"])
        for _ in range(n + 1):
            room.on_rsq(p, [])
        asked = [m.split("~")[1] for m in conn.sent]
        self.assertEqual(len(set(asked[:n])), n, asked)
        self.assertNotEqual(asked[n], asked[n - 1], "not the question just answered")


class LockedRoom(unittest.TestCase):
    def test_listed_locked_from_the_vote_until_its_last_person_leaves(self):
        side = web.WebSide(lambda fields: None, tls=False)
        side.start()
        try:
            host = gamehost.GameHost(gamehost.load_bank(), KEY, bots=0, rooms=(), web=side)
            room = host.room("Early Birds_6", False, 0)
            people = [gamehost.Player("p%d" % i, 0, Conn()) for i in range(3)]
            room.players.extend(people)

            def listed():
                reply = side.handle(web.Request("main", "http", "GET", "/RoomListServlet", "type=Zarnival+Solo", {},
                                                b""))
                found = re.search(r"<name>Early Birds_6</name><numPlayers>\d+</numPlayers><locked>(\d)</locked>",
                                  reply.body.decode("utf-8"))
                return found.group(1)

            self.assertEqual(listed(), "0")
            room.lock_vote(people[0])
            self.assertEqual(listed(), "0", "one vote of three is not enough")
            room.lock_vote(people[1])
            self.assertTrue(room.locked)
            self.assertEqual(listed(), "1")
            for p in people:
                room.remove(p)
            self.assertEqual(listed(), "0")
        finally:
            side.stop()


class Client:
    """A scripted client of one room: signs in, then answers the way the client's game logic
    does, and keeps every game message it got."""

    def __init__(self, port, name, room, team=-1, answers=("right", "wrong", "pass")):
        self.name = name
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.sendall(HANDSHAKE)
        self.buffer = b""
        self.got = []  # game messages, in order
        self.lobby = []  # lobby entries (name, team)
        self.removed = []
        self.chat = []
        self.answers = list(answers)
        self.hold = False  # keep the round's answers back until told
        self.held = None
        self.live = None
        self.round = 0
        self.sent = []
        team_xml = "<team>%d</team>" % team if team >= 0 else ""
        self.send_xml("<m2c><login><player>%s</player><licensee>zarnival</licensee><password>secret</password>"
                      "<passid>1001</passid><game>Zarnival</game><lobby>%s</lobby><matcher>lite</matcher>%s"
                      "</login></m2c>" % (name, room, team_xml))

    def send_xml(self, xml):
        self.sock.sendall(xml.encode("latin-1") + b"\0")

    def send(self, text):
        self.sent.append(text)
        self.send_xml("<m2c><lobbygame>%s</lobbygame></m2c>" % text)

    def close(self):
        self.sock.close()

    def pump(self, seconds=0.05):
        ready, _, _ = select.select([self.sock], [], [], seconds)
        if ready:
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("closed")
            self.buffer += data
        while b"\0" in self.buffer:
            line, _, self.buffer = self.buffer.partition(b"\0")
            self.take(line.decode("latin-1"))

    def take(self, line):
        m = re.fullmatch(r"<c2m><lobbygame>(.*)</lobbygame></c2m>", line)
        if m:
            text = m.group(1).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
            self.got.append(text)
            self.react(text.split("~"))
            return
        m = re.search(r"<lobby><play><player>([^<]*)</player><team>(-?\d+)</team>", line)
        if m:
            self.lobby.append((m.group(1), int(m.group(2))))
        m = re.search(r"<lobby><remove>([^<]*)</remove>", line)
        if m:
            self.removed.append(m.group(1))
        if "<lobbychat>" in line:
            self.chat.append(line)

    def react(self, f):
        code = f[0]
        if code == "m":
            mode, summary, seconds = int(f[1]), f[2] == "1", int(f[3])
            self.live = mode in (0, 8, 1) or (2 <= mode <= 7 and not summary and seconds <= 30)
            if self.live and mode not in (0, 8) and not (mode == 1 and seconds >= 10):
                self.send("ing~")
        elif code == "q" and self.live:
            self.round += 1
            if self.round <= 4:
                if self.hold:
                    self.held = f
                else:
                    self.answer_round(f)
        elif code == "apf" and self.live and self.round <= 4:
            self.send("rro~")
        elif code == "ro" and not self.live:
            self.live = True
            self.send("ing~")
        elif code == "rps":
            self.send("rro~")
        elif code == "sq":
            self.send("ssa~%s~a*amp;b" % f[1])

    def answer_round(self, f):
        """One answer from the script, then strikes until the round ends for this client."""
        qid, n = f[1], int(f[5])
        ids = [f[6 + 3 * k] for k in range(n)]
        script = self.answers.pop(0) if self.answers else "wrong"
        if script == "right":
            self.send("srac~%s~%s" % (qid, ids[-1]))  # the top answer
        elif script == "all":
            for aid in ids:
                self.send("srac~%s~%s" % (qid, aid))
            return
        for text in (["pass"] if script == "pass" else []) + ["nope", "no idea", ""]:
            self.send("srai~%s~%s" % (qid, " " if text == "pass" else text))
            if sum(1 for s in self.sent if s.startswith("srai~" + qid + "~")) == 3:
                break

    def rushpot(self):
        """All ten Rushpot answers: the top answer of every question, both panels."""
        qs = [m.split("~") for m in self.got if m.startswith("q~")][-5:]
        for _panel in range(2):
            for f in qs:
                self.send("srac~%s~%s" % (f[1], f[6 + 3 * (int(f[5]) - 1)]))
        return sum(int(f[8 + 3 * (int(f[5]) - 1)]) for f in qs) * 2

    def codes(self):
        return [m.split("~")[0] for m in self.got]

    def wait(self, condition, seconds=20.0, others=()):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            self.pump()
            for o in others:
                o.pump(0)
            if condition():
                return True
        return False


class Host:
    def __init__(self, *extra):
        self.record = tempfile.NamedTemporaryFile(suffix=".jsonl", delete=False).name
        # Any name may sign in: each scripted client has its own.
        with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
            f.write("login ok\n")
        self.scenario = f.name
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "fakeservice.py"), "--port", "0", "--deadline", "120",
             "--scenario", self.scenario, "--record", self.record, "--games",
             "--time-scale", str(SCALE)] + list(extra),  # a later --time-scale wins
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline().rsplit(":", 1)[1])

    def stop(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        self.proc.wait(timeout=10)
        os.unlink(self.record)
        os.unlink(self.scenario)

    def notes(self):
        with open(self.record) as f:
            return [json.loads(line)["game"] for line in f if '"game"' in line]


class WholeGames(unittest.TestCase):
    def setUp(self):
        self.host = Host("--bots", "3")

    def tearDown(self):
        self.host.stop()

    def play_game(self, me, others=()):
        self.assertTrue(me.wait(lambda: "rps" in me.codes() or me.codes().count("q") >= 9, 30, others),
                        me.codes())
        if "rps" not in me.codes():
            me.rushpot()
        self.assertTrue(me.wait(lambda: me.codes().count("ro") >= 5, 30, others), me.codes())

    def test_a_whole_solo_game(self):
        me = Client(self.host.port, "tester", "Fun Room_1", answers=("right", "wrong", "pass", "all"))
        self.assertTrue(me.wait(lambda: "q" in me.codes()))
        names = [n for n, _ in me.lobby]
        self.assertIn("tester", names, "the joining player has a lobby entry too")
        self.assertGreaterEqual(len(names), 4)
        self.assertEqual({t for _, t in me.lobby}, {0}, "solo players are on team 0")
        self.assertEqual(me.got[0], "m~0~0~0~0~0~0~0~0~0~0~0")
        # The computer players are in the game from its start.
        first_q = me.codes().index("q")
        for bot in (n for n in names if n != "tester"):
            self.assertIn("ing~" + bot, me.got[:first_q], bot)
        self.assertTrue(me.wait(lambda: "q" in me.codes() and me.codes().count("q") >= 4 and "apf" in me.codes()[-3:], 30))
        raw = None
        while "rps" not in me.codes():
            self.assertTrue(me.wait(lambda: me.codes().count("q") >= 9, 30), me.codes())
            raw = me.rushpot()
            self.assertTrue(me.wait(lambda: "rps" in me.codes(), 30), me.codes())
        self.assertTrue(me.wait(lambda: me.codes().count("ro") >= 5, 30), me.codes())
        codes = me.codes()
        # Each round: the question, right answers of others, apf, and ro only after our rro.
        rounds = []
        for i, c in enumerate(codes):
            if c == "ro":
                rounds.append(i)
        self.assertEqual(len(rounds), 5)
        sent_rro = [i for i, s in enumerate(me.sent) if s == "rro~"]
        self.assertGreaterEqual(len(sent_rro), 5)
        for r in range(4):
            segment = codes[(rounds[r - 1] + 1) if r else 0:rounds[r]]
            self.assertEqual(segment.count("q"), 1 if r else 1, segment)
            self.assertIn("apf", segment)
            self.assertLess(segment.index("q"), segment.index("apf"))
        scores = next(m for m in me.got if m.startswith("rps~")).split("~")
        mine = scores[scores.index("tester") + 1]
        self.assertEqual(int(mine.lstrip("F")), raw, "the raw Rushpot total, no bonus")
        over = next(m for m in me.got if m.startswith("go~")).split("~")
        self.assertGreaterEqual(int(over[1]), 1)
        rtg = next(m for m in me.got if m.startswith("rtg~")).split("~")
        ratings = [int(r) for r in rtg[3::2]]
        self.assertEqual(len(ratings), int(rtg[1]))
        self.assertTrue(all(0 <= r < 2600 for r in ratings), rtg)
        self.assertTrue(any(r >= 1200 for r in ratings), "ratings on the scale of the ranks: %s" % rtg)
        # The survey between games.
        me.send("rsq~")
        self.assertTrue(me.wait(lambda: any(m.startswith("sq~") for m in me.got)))
        sq = next(m for m in me.got if m.startswith("sq~")).split("~")
        self.assertEqual(len(sq), 4)
        self.assertNotRegex(sq[2], r"^-?\d+\.")  # plain text
        # My points: the top answer of round 1 (x1) and every answer of round 4 (x3).
        record = self.game_record("Fun Room_1")
        qs = [m.split("~") for m in me.got if m.startswith("q~")]
        top1 = int(qs[0][8 + 3 * (int(qs[0][5]) - 1)])
        all4 = sum(int(qs[3][8 + 3 * k]) for k in range(int(qs[3][5])))
        self.assertEqual(record["players"]["tester"]["rounds"], [top1, 0, 0, 3 * all4])
        me.close()

    def game_record(self, room):  # noqa: also used by TeamGame
        for line in reversed(self.host.notes()):
            if line.startswith("record %s:" % room):
                return json.loads(line.split(":", 1)[1])
        self.fail("no game record for %s" % room)

    def test_rushpot_joiner_is_in_the_next_game(self):
        me = Client(self.host.port, "tester", "Fun Room_1", answers=("right",) * 4)
        self.assertTrue(me.wait(lambda: me.codes().count("q") >= 9, 60), me.codes())
        late = Client(self.host.port, "rush", "Fun Room_1")
        self.assertTrue(late.wait(lambda: late.codes().count("q") >= 5, 10, [me]))
        self.assertEqual(late.got[0].split("~")[1], "6")
        me.rushpot()
        self.assertTrue(me.wait(lambda: "rps" in me.codes(), 30, [late]), me.codes())
        scores = next(m for m in me.got if m.startswith("rps~")).split("~")
        self.assertEqual(scores[2::2].count("rush"), 0 if not late.live else 1)
        self.assertTrue(late.wait(lambda: late.codes().count("q") >= 6, 90, [me]), late.codes())
        self.assertTrue(late.live, "a player of the next game")
        me.close()
        late.close()


class DrivenClock(unittest.TestCase):
    def test_the_clock_follows_the_clock_commands(self):
        host = Host("--bots", "1", "--time-scale", "0")
        try:
            me = Client(host.port, "tester", "Early Birds_6")
            self.assertTrue(me.wait(lambda: "m" in me.codes()))
            self.assertFalse(me.wait(lambda: "q" in me.codes(), 0.5), "no time has passed")
            host.proc.stdin.write("clock 6000\n")
            host.proc.stdin.flush()
            self.assertTrue(me.wait(lambda: "q" in me.codes(), 5), "the game starts 5 s in")
            me.close()
        finally:
            host.stop()


class Votes(unittest.TestCase):
    def setUp(self):
        self.host = Host("--bots", "4")

    def tearDown(self):
        self.host.stop()

    def test_lock_and_boot_votes_with_the_computer_players(self):
        me = Client(self.host.port, "tester", "Early Birds_6")
        self.assertTrue(me.wait(lambda: len(me.lobby) >= 5))
        me.send("lr~")
        self.assertTrue(me.wait(lambda: any(c in ("lrs", "lrf") for c in me.codes()), 10), me.codes())
        first = next(m for m in me.got if m.startswith("lr"))
        self.assertRegex(first, r"^(lr~tester~\d+|lrs|lrf)$")
        bot = next(n for n, _ in me.lobby if n != "tester")
        me.send("bp~" + bot.upper())
        self.assertTrue(me.wait(lambda: any(m.startswith(("bps~", "bpf~")) for m in me.got)
                                or (any(m.startswith("bp~") for m in me.got) and me.wait(lambda: False, 0.5)), 10))
        votes = [m for m in me.got if m.startswith("bp")]
        self.assertRegex(votes[0], r"^bp~%s~\d+$|^bps~%s$" % (bot, bot))
        if any(m == "bps~" + bot for m in me.got):
            self.assertTrue(me.wait(lambda: bot in me.removed, 5), "a booted player leaves the room")
        me.send("bp~" + bot)
        self.assertTrue(me.wait(lambda: "bpf~3" in me.got or bot in me.removed, 5), "one boot vote a game")
        me.close()


class TeamGame(unittest.TestCase):
    def setUp(self):
        self.host = Host("--bots", "0")

    def tearDown(self):
        self.host.stop()

    def test_averages_and_a_late_joiner(self):
        red = Client(self.host.port, "tester", "Red vs Blue_1", team=0, answers=("all", "right", "right", "right"))
        red.hold = True
        self.assertTrue(red.wait(lambda: "m" in red.codes()))
        red.send("sg~")
        self.assertTrue(red.wait(lambda: red.held is not None, 10))
        red.wait(lambda: False, 40 / SCALE)  # past the join time of round 1
        late = Client(self.host.port, "late", "Red vs Blue_1", team=1, answers=("right", "right", "right"))
        self.assertTrue(late.wait(lambda: "q" in late.codes(), 10, [red]))
        mode = late.got[0].split("~")
        self.assertEqual(mode[1:3], ["2", "0"])
        self.assertGreater(int(mode[3]), 30)
        self.assertFalse(late.live, "practice in the round it joined late")
        self.assertTrue(red.wait(lambda: dict(red.lobby).get("late") == 1, 5))
        red.hold = False
        red.answer_round(red.held)
        self.assertTrue(late.wait(lambda: late.codes().count("ro") >= 5, 60, [red]), late.codes())
        self.assertTrue(red.wait(lambda: red.codes().count("ro") >= 5, 30, [late]), red.codes())
        record = self.game_record()
        self.assertEqual(record["players"]["late"]["rounds"][0], 0, "a practice round scores nothing")
        self.assertGreater(record["players"]["late"]["rounds"][1], 0, "live from the next round")
        # One player a team: a team's round score is its player's points.
        self.assertEqual(record["red"], sum(record["players"]["tester"]["rounds"]))
        self.assertEqual(record["blue"], sum(record["players"]["late"]["rounds"]))
        ro = [m for m in red.got if m.startswith("ro~")][3].split("~")
        self.assertEqual((int(ro[-2]), int(ro[-1])), (record["red"], record["blue"]))
        red.close()
        late.close()

    def game_record(self):
        return WholeGames.game_record(self, "Red vs Blue_1")


if __name__ == "__main__":
    unittest.main()
