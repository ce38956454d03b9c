"""The game host: every room of the service runs its own live game over the lobby's game
messages, with computer players beside the people who join. The protocol side (order,
timings, waits, time-outs) is written down in README.md beside this file.

Time: all durations below are game seconds; the host's clock runs `scale` game seconds per
real second (--time-scale), so a test can speed the host and the client alike.
"""

import json
import os
import random
import re
import threading
import time
import traceback
from xml.sax.saxutils import escape

from cipher import PC1

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BANK = os.path.join(HERE, "questions.txt")
DEFAULT_CONFIG = os.path.join(HERE, "..", "..", "data", "cfg", "ZarnMP.cfg")

MULTIPLIERS = (1, 1, 2, 3)
RUSHPOT_QUESTIONS = 5
RUSHPOT_ANSWERS = 10  # both panels
RUSHPOT_GOAL = 200
RUSHPOT_BONUS = 5000
STRIKES = 3


class Timings:
    """Game seconds. Where a wait has no natural end, the limit keeps every client moving."""
    START_SOLO = 5.0        # an idle room with a person in it starts its game
    START_TEAM = 20.0       # a team room waits this long for "sg~" at most
    APF_AFTER_Q = 2.0       # a client takes "apf" no sooner after its question (it must be past state 4)
    ROUND_LIMIT = 300.0     # a question round ends for players who said nothing
    RRO_LIMIT = 180.0       # the room stops waiting for a score summary's "rro~"
    NEXT_ROUND = 1.0        # after the last "rro~"
    RUSHPOT_LIMIT = 360.0
    WRAPUP_LIMIT = 180.0
    BETWEEN_GAMES = 30.0    # the survey between games (the client's own survey takes 20 s)
    SURVEY_MODE_START = 10  # a joiner in the first seconds of the survey still takes part
    LOCK_VOTE = 30.0        # a lock request without enough support is refused after this
    BOT_CHAT = (40.0, 120.0)


class BankError(Exception):
    pass


class Question:
    def __init__(self, kind, qid, group, text, author="-"):
        self.kind, self.qid, self.group, self.text, self.author = kind, qid, group, text, author
        self.answers = []  # (points, key), highest points first

    def answer_id(self, index):
        """Answer 0 is the top answer (the last one sent)."""
        return "%s%d" % (self.qid, index + 1)

    def average(self):
        """The client's expected average of the question: 0.9 × the top two answers (three
        when there are more than five), truncated."""
        top = [p for p, _ in self.answers[:3 if len(self.answers) > 5 else 2]]
        return int(0.9 * sum(top))

    def display(self, index):
        key = self.answers[index][1].split("|")[0].upper()
        key = re.sub(r"~[^ ]*", "", key)
        return re.sub(r"[!^~#=]", "", key).strip()


def load_bank(path=DEFAULT_BANK):
    """round, rushpot and survey questions from the bank file; raises BankError."""
    bank = {"round": [], "rushpot": [], "survey": []}
    current = None
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            where = "%s:%d" % (os.path.basename(path), number)
            if word in bank:
                args = rest.split()
                if len(args) != 2:
                    raise BankError("%s: expected '%s ID %s'" % (where, word, "AUTHOR" if word == "survey" else "GROUP"))
                if word == "survey":
                    current = Question(word, args[0], 1, "", args[1])
                else:
                    current = Question(word, args[0], int(args[1]), "")
                bank[word].append(current)
            elif word == "Q" and current is not None:
                if re.search(r"[~&<>]", rest):
                    raise BankError("%s: '~', '&', '<' and '>' cannot travel in a question" % where)
                current.text = rest.strip()
            elif word == "A" and current is not None and current.kind != "survey":
                points, _, key = rest.partition(" ")
                if not points.isdigit() or not key.strip() or "~" in key:
                    raise BankError("%s: expected 'A POINTS KEY'" % where)
                current.answers.append((int(points), key.strip()))
            else:
                raise BankError("%s: unexpected %r" % (where, line))
    for kind, questions in bank.items():
        for q in questions:
            if not q.text:
                raise BankError("question %s has no text" % q.qid)
            if kind != "survey":
                if not 3 <= len(q.answers) <= 7:
                    raise BankError("question %s needs 3 to 7 answers" % q.qid)
                q.answers.sort(key=lambda a: -a[0])
    return bank


def config_section(path, name):
    """The keys (lower case) and values of one section of the client's configuration."""
    values = {}
    section = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].strip().lower()
            elif section == name and "=" in line:
                key, _, value = line.partition("=")
                values[key.strip().lower()] = value.strip()
    return values


def answer_key_from_config(path=DEFAULT_CONFIG):
    """[crypto] answerkey of the client's configuration."""
    key = config_section(path, "crypto").get("answerkey")
    if key is None:
        raise BankError("no [crypto] answerkey in %s" % path)
    return key


def rating_thresholds_from_config(path=DEFAULT_CONFIG):
    """[rating] r1..r7 of the client's configuration: the lowest rating of each rank."""
    values = config_section(path, "rating")
    try:
        thresholds = [int(values["r%d" % i]) for i in range(1, 8)]
    except (KeyError, ValueError):
        raise BankError("no [rating] r1 to r7 in %s" % path)
    if thresholds != sorted(thresholds):
        raise BankError("the [rating] thresholds of %s do not rise" % path)
    return thresholds


def spread_rating(rng, thresholds):
    """A rating of a rank picked at random, somewhere inside that rank."""
    rank = rng.randrange(len(thresholds))
    low = thresholds[rank]
    if rank + 1 < len(thresholds):
        high = thresholds[rank + 1] - 1
        if rank == 0:
            low = max(low, high - 399)
    else:
        high = low + 199
    return rng.randint(low, high)


def rating_changes(players):
    """players: (name, rating, final points[, won]). Each player's rating after the game: up
    for the others it beat, down for those it lost to, by how likely that was (K 32); a lone
    player gains or loses 16 by whether it won its game. Never below 0."""
    out = {}
    for name, rating, final, *won in players:
        others = [(r, f) for n, r, f, *_ in players if n != name]
        if others:
            expected = sum(1.0 / (1 + 10 ** ((r - rating) / 400.0)) for r, _ in others) / len(others)
            actual = sum(1.0 if final > f else 0.5 if final == f else 0.0 for _, f in others) / len(others)
            delta = round(32 * (actual - expected))
        else:
            delta = 16 if won and won[0] else -16
        out[name] = max(0, rating + delta)
    return out


def unescape_markup(text):
    return text.replace("*amp;", "&").replace("*lt;", "<").replace("*gt;", ">")


def number(text):
    m = re.match(r"\s*([+-]?\d+)", text or "")
    return int(m.group(1)) if m else 0


class Player:
    """One player of a room: a person on a connection, or a computer player."""

    def __init__(self, name, team, conn=None, rating=0):
        self.name = name
        self.team = team  # 0 red (and every solo player), 1 blue
        self.conn = conn
        self.rating = rating
        self.bot = conn is None
        self.servlet_points = 0  # the last game's result, shown in the lobby entry
        self.surveyed = []  # survey question ids sent to it, oldest first
        self.reset_game()

    def reset_game(self):
        self.live = True
        self.rounds = [0, 0, 0, 0]
        self.rushpot = None  # raw total once played
        self.rushpot_sent = 0
        self.rushpot_raw = 0
        self.for_points = False
        self.final = 0
        self.booted_once = False
        self.played = [False] * 4  # took part in rounds 1-4
        self.reset_round()

    def reset_round(self):
        self.found = []  # answer indexes, in order
        self.strikes = 0
        self.finished = False
        self.playing = False  # takes part in the current round
        self.rro = False
        self.q_time = None  # game time its question went out
        self.apf_sent = False
        self.ro_owed = 0    # round-over messages that wait for its "rro~"

    def game_points(self):
        return sum(self.rounds)


class Room:
    """The game of one room. Everything runs under the host's lock."""

    def __init__(self, host, name, team_game, bots):
        self.host = host
        self.name = name
        self.team_game = team_game
        self.players = []
        self.rng = random.Random(host.seed + sum(map(ord, name)))
        self.phase = "idle"
        self.phase_start = host.now()
        self.round = 0  # 1-4, 5 the Rushpot round
        self.question = None
        self.rushpot = []
        self.locked = False
        self.lock_requests = set()
        self.lock_since = None
        self.boots = {}  # target -> set of voters
        self.events = []  # (time, callable) for the computer players
        self.record = []  # finished games, for tests and the log
        self.wanted_bots = bots
        self.started_by = set()  # people who pressed start since the last game
        self.used = set()
        for _ in range(bots):
            self.add_bot()

    # --- clock and timers -------------------------------------------------

    def now(self):
        return self.host.now()

    def elapsed(self):
        return self.now() - self.phase_start

    def later(self, seconds, action):
        self.events.append((self.now() + seconds, action))

    def enter(self, phase):
        self.phase = phase
        self.phase_start = self.now()
        self.host.log("room %s: %s%s" % (self.name, phase, " %d" % self.round if phase in ("question", "summary") else ""))

    # --- who is here ------------------------------------------------------

    def people(self):
        return [p for p in self.players if not p.bot]

    def find(self, name):
        for p in self.players:
            if p.name == name:
                return p
        return None

    def next_team(self):
        if not self.team_game:
            return 0
        red = sum(1 for p in self.players if p.team == 0)
        return 0 if red <= len(self.players) - red else 1

    def add_bot(self):
        names = [n for n in BOT_NAMES if not self.find(n) and n not in self.used]
        if not names:
            return None
        name = self.rng.choice(names)
        bot = Player(name, self.next_team(), rating=self.host.rating_of(name, self.rng))
        self.used.add(bot.name)
        bot.live = self.phase in ("idle", "between")
        self.players.append(bot)
        self.host.listed(self.name, bot, True, self.team_game)
        self.broadcast_xml(self.lobby_entry(bot))
        self.later(self.rng.uniform(*Timings.BOT_CHAT), lambda b=bot: self.bot_chat(b))
        return bot

    def lobby_entry(self, p):
        return ("<c2m><lobby><play><player>%s</player><team>%d</team><points>%d</points><rating>%d</rating>"
                "<score>%d</score></play></lobby></c2m>" % (escape(p.name), p.team, p.servlet_points, p.rating,
                                                           p.game_points()))

    def join(self, conn, name, team):
        old = self.find(name)
        if old is not None:
            self.remove(old, "again")
        p = Player(name, team if self.team_game and team in (0, 1) else (self.next_team() if self.team_game else 0),
                   conn, self.host.rating_of(name))
        p.live = self.phase in ("idle", "between")
        self.players.append(p)
        for other in self.players:
            if other is not p:
                conn.send_game_xml(self.lobby_entry(other))
        self.broadcast_xml(self.lobby_entry(p))
        self.send_mode(p)
        self.host.log("room %s: %s joins (%s)" % (self.name, name, "live" if p.live else "practice"))
        return p

    def remove(self, p, why="left"):
        if p in self.players:
            self.players.remove(p)
            if p.bot:
                self.host.listed(self.name, p, False, self.team_game)
            self.broadcast_xml("<c2m><lobby><remove>%s</remove></lobby></c2m>" % escape(p.name))
            self.host.log("room %s: %s %s" % (self.name, p.name, why))
        self.lock_requests.discard(p.name)
        self.boots.pop(p.name, None)
        if not self.people() and self.locked:
            self.set_locked(False)  # nobody is left who locked it
        if not self.people() and self.phase != "idle" and not self.host.always_play:
            self.round = 0
            self.enter("idle")

    def send_mode(self, p):
        """The mode message for a joiner, and what it needs of the running step."""
        seconds = int(self.elapsed())
        summary = 0
        if self.phase in ("question", "summary"):
            mode, summary = self.round + 1, int(self.phase == "summary")
        elif self.phase == "gap":
            mode, seconds = self.round + 2, 0  # the next round's question is on its way
        elif self.phase == "rushpot":
            mode = 6
        elif self.phase == "wrapup":
            mode, summary = 7, 1
        elif self.phase == "between":
            mode = 1
        else:
            mode, seconds = 0, 0
        red, blue = self.round_scores()
        self.send(p, "m~%d~%d~%d~%s~%s" % (mode, summary, seconds, "~".join(map(str, red)),
                                           "~".join(map(str, blue))))
        if self.phase in ("question", "summary"):
            self.send(p, self.question_message(self.question))
            p.q_time = self.now()
        elif self.phase in ("rushpot", "wrapup"):
            for q in self.rushpot:
                self.send(p, self.question_message(q))
            p.q_time = self.now()
        # Only a client that plays the round's end live takes "apf"; in a summary it would
        # come in a state that does not wait for it.
        p.apf_sent = self.phase in ("summary", "wrapup")

    # --- sending ----------------------------------------------------------

    def send(self, p, text):
        if p.conn is not None:
            p.conn.send_game(text)

    def broadcast(self, text, but=None):
        for p in self.players:
            if p is not but:
                self.send(p, text)

    def broadcast_xml(self, xml):
        for p in self.people():
            p.conn.send_game_xml(xml)

    def question_message(self, q):
        """Answers lowest points first: the client keeps them in reverse, so the last one
        sent is its answer 0, the top answer."""
        pc1 = self.host.pc1
        fields = ["q", q.qid, str(q.group), pc1.encrypt(q.text), pc1.encrypt(q.author if q.author != "-" else ""),
                  str(len(q.answers))]
        for index in reversed(range(len(q.answers))):
            fields += [q.answer_id(index), pc1.encrypt(q.answers[index][1]), str(q.answers[index][0])]
        return "~".join(fields)

    # --- scores -----------------------------------------------------------

    def round_scores(self):
        red, blue = [0, 0, 0, 0], [0, 0, 0, 0]
        for r in range(4):
            red[r], blue[r] = self.team_average(0, r), self.team_average(1, r)
        return red, blue

    def team_average(self, team, r):
        """A team's round score: the truncated average of its players in that round,
        divided by at least 1 (the client's rule)."""
        if not self.team_game:
            return 0
        scored = [p for p in self.players if p.team == team and r < len(p.played) and p.played[r]]
        return sum(p.rounds[r] for p in scored) // max(1, len(scored))

    def totals(self):
        red, blue = self.round_scores()
        return sum(red), sum(blue)

    # --- the game ---------------------------------------------------------

    def tick(self):
        due = [e for e in self.events if e[0] <= self.now()]
        self.events = [e for e in self.events if e[0] > self.now()]
        for _, action in due:
            action()
        self.check_lock_vote()
        if not self.people() and not self.host.always_play:
            return
        step = getattr(self, "step_" + self.phase)
        step()

    def step_idle(self):
        wait = Timings.START_TEAM if self.team_game else Timings.START_SOLO
        if self.elapsed() >= wait or (self.team_game and self.started_by):
            self.start_game()

    def step_between(self):
        everyone = {p.name for p in self.people()} <= self.started_by
        if self.elapsed() >= Timings.BETWEEN_GAMES or (self.team_game and everyone and self.elapsed() >= 22):
            self.keep_bots()
            self.start_game()

    def start_game(self):
        self.started_by = set()
        for p in self.players:
            p.reset_game()
        pool = self.host.bank["round"]
        self.questions = self.rng.sample(pool, 4)
        self.rushpot = self.rng.sample(self.host.bank["rushpot"], RUSHPOT_QUESTIONS)
        self.expected = 0
        self.round = 0
        # The computer players take part from the first round, as people do once their "ing~" is in.
        for p in self.players:
            if p.bot and p.live:
                self.broadcast("ing~%s" % p.name)
        self.start_round()

    def start_round(self):
        self.round += 1
        self.question = self.questions[self.round - 1]
        self.expected += self.question.average() * MULTIPLIERS[self.round - 1]
        text = self.question_message(self.question)
        for p in self.players:
            p.reset_round()
            p.playing = p.live
            if p.playing:
                p.played[self.round - 1] = True
            p.q_time = self.now()
            self.send(p, text)
            if p.bot and p.playing:
                self.bot_plan_round(p)
        self.enter("question")

    def step_question(self):
        playing = [p for p in self.players if p.playing]
        if all(p.finished for p in playing) or self.elapsed() >= Timings.ROUND_LIMIT:
            self.enter("summary")
        # "apf" waits for the round's end and for each client to be past its question.
        if self.phase == "summary":
            self.send_apf()

    def send_apf(self):
        for p in self.players:
            if not p.apf_sent and p.q_time is not None and self.now() - p.q_time >= Timings.APF_AFTER_Q:
                p.apf_sent = True
                self.send(p, "apf")
                if p.playing and self.phase == "summary":
                    p.ro_owed += 1
                    if p.bot:
                        self.later(self.rng.uniform(15, 40), lambda b=p: self.take_rro(b))

    def step_summary(self):
        self.send_apf()
        waiting = [p for p in self.players if p.playing and not p.rro]
        if (not waiting and all(p.apf_sent for p in self.players)) or self.elapsed() >= Timings.RRO_LIMIT:
            self.end_round()

    def round_over(self):
        red, blue = self.totals()
        return "ro~%d~%d~%d" % (self.round, red, blue)

    def take_rro(self, p):
        p.rro = True
        if p.ro_owed > 0:
            p.ro_owed -= 1
            self.send(p, self.round_over())

    def end_round(self):
        """The room moves on: everyone who is not waiting for a "rro~" answer gets the
        round-over now; a live client still in its summary gets it on its "rro~"."""
        for p in self.players:
            if not p.playing:
                self.send(p, self.round_over())
                p.ro_owed = 0
        if self.round < 4:
            self.enter("gap")
        else:
            self.start_rushpot()

    def step_gap(self):
        if self.elapsed() >= Timings.NEXT_ROUND:
            self.start_round()

    def start_rushpot(self):
        self.round = 5
        for p in self.players:
            p.reset_round()
            p.playing = p.live
            p.q_time = self.now()
            for q in self.rushpot:
                self.send(p, self.question_message(q))
            if p.bot and p.playing:
                self.bot_plan_rushpot(p)
        self.decide_winners()
        self.enter("rushpot")

    def decide_winners(self):
        """Who plays the Rushpot round for points: the client's own rules."""
        live = [p for p in self.players if p.live]
        for p in live:
            p.for_points = False
        if not live:
            return
        if self.team_game:
            red, blue = self.totals()
            for p in live:
                p.for_points = red == blue or (p.team == 0) == (red > blue)
        elif len(live) == 1:
            p = live[0]
            p.for_points = p.game_points() >= self.expected
        else:
            ranked = sorted(live, key=lambda p: -p.game_points())
            half = (len(ranked) + 1) // 2
            cut = ranked[half - 1].game_points()
            falling = False
            for i, p in enumerate(ranked):
                if i >= half and (falling or p.game_points() < cut):
                    falling = True
                p.for_points = not falling

    def step_rushpot(self):
        playing = [p for p in self.players if p.playing]
        if all(p.finished for p in playing) or self.elapsed() >= Timings.RUSHPOT_LIMIT:
            self.send_apf()
            if all(p.apf_sent for p in self.players):
                self.finish_rushpot()

    def finish_rushpot(self):
        scores = []
        for p in self.players:
            if not p.playing:
                continue
            p.rushpot = p.rushpot_raw
            scores.append("%s~%s%d" % (p.name, "" if p.for_points else "F", p.rushpot))
            bonus = p.rushpot + RUSHPOT_BONUS if p.rushpot >= RUSHPOT_GOAL else p.rushpot * 5
            p.final = p.game_points() + (bonus if p.for_points else 0)
        self.broadcast("rps~%d%s" % (len(scores), "".join("~" + s for s in scores)))
        ranked = [p for p in self.players if p.playing] or [p for p in self.players]
        self.broadcast("go~%d%s" % (len(ranked), "".join("~%s~%d" % (p.name, p.final) for p in ranked)))
        rated = rating_changes([(p.name, p.rating, p.final, p.for_points) for p in ranked])
        for p in ranked:
            p.rating = self.host.set_rating(p.name, rated[p.name])
        self.broadcast("rtg~%d%s" % (len(ranked), "".join("~%s~%d" % (p.name, p.rating) for p in ranked)))
        best = max(ranked, key=lambda p: p.final)
        self.send(best, "awd~4~%d~1" % best.final)
        red, blue = self.totals()
        self.record.append({
            "team": self.team_game, "red": red, "blue": blue, "expected": self.expected,
            "players": {p.name: {"rounds": list(p.rounds), "rushpot": p.rushpot, "for_points": p.for_points,
                                 "final": p.final, "team": p.team} for p in ranked}})
        self.host.log("record %s: %s" % (self.name, json.dumps(self.record[-1], sort_keys=True)))
        for p in self.players:
            p.servlet_points = p.final if p.playing else p.servlet_points
            p.rro = False
            p.ro_owed = 1 if p.playing and not p.bot else 0
        self.enter("wrapup")

    def step_wrapup(self):
        waiting = [p for p in self.people() if p.playing and not p.rro]
        if not waiting or self.elapsed() >= Timings.WRAPUP_LIMIT:
            for p in self.players:
                if not p.playing:
                    self.send(p, self.round_over())
            for p in self.players:
                p.live = True
            self.round = 0
            self.started_by = set()
            self.enter("between")

    # --- messages from a client -------------------------------------------

    def game_message(self, p, text):
        fields = text.split("~")
        code = fields[0]
        handler = getattr(self, "on_" + code, None)
        if handler is None:
            self.host.log("room %s: %s sent an unknown game message %r" % (self.name, p.name, text))
            return
        handler(p, fields[1:])

    def on_srac(self, p, fields):
        if len(fields) < 2:
            return
        qid, aid = fields[0], fields[1]
        if self.phase == "rushpot" and p.playing:
            q = next((q for q in self.rushpot if q.qid == qid), None)
            index = self.answer_index(q, aid)
            if index is not None:
                self.rushpot_answer(p, q.answers[index][0])
            return
        if self.phase != "question" or not p.playing or self.question.qid != qid or p.finished:
            return
        index = self.answer_index(self.question, aid)
        if index is None or index in p.found:
            return
        self.right_answer(p, index)

    def answer_index(self, q, aid):
        if q is None:
            return None
        for index in range(len(q.answers)):
            if q.answer_id(index) == aid:
                return index
        return None

    def right_answer(self, p, index):
        p.found.append(index)
        p.rounds[self.round - 1] += self.question.answers[index][0] * MULTIPLIERS[self.round - 1]
        self.broadcast("ra~%s~%s~%s" % (p.name, self.question.qid, self.question.answer_id(index)), but=p)
        if len(p.found) == len(self.question.answers):
            self.player_finished(p)

    def on_srai(self, p, fields):
        if not fields:
            return
        if self.phase == "rushpot" and p.playing:
            self.rushpot_answer(p, 0)
            return
        if self.phase != "question" or not p.playing or self.question.qid != fields[0] or p.finished:
            return
        p.strikes += 1
        if p.strikes >= STRIKES:
            self.player_finished(p)

    def player_finished(self, p):
        p.finished = True
        self.broadcast("pf~%s" % p.name)

    def rushpot_answer(self, p, points):
        if p.finished:
            return
        p.rushpot_sent += 1
        p.rushpot_raw += points
        if p.rushpot_sent >= RUSHPOT_ANSWERS:
            p.finished = True

    def on_rro(self, p, fields):
        self.take_rro(p)

    def on_ing(self, p, fields):
        """The client plays live from now: this round when it is still being played,
        else from the next one."""
        p.live = True
        if self.phase == "question" and not p.playing and not p.finished:
            p.playing = True
            p.played[self.round - 1] = True
        elif self.phase == "rushpot" and not p.playing:
            p.playing = True
            p.for_points = False
        self.broadcast("ing~%s" % p.name)

    def on_rsq(self, p, fields):
        """A survey question the player was not asked yet; once it has seen them all, any
        but the last one."""
        bank = self.host.bank["survey"]
        fresh = [q for q in bank if q.qid not in p.surveyed]
        if not fresh:
            p.surveyed = p.surveyed[-1:]
            fresh = [q for q in bank if q.qid not in p.surveyed] or bank
        q = self.rng.choice(fresh)
        p.surveyed.append(q.qid)
        self.send(p, "sq~%s~%s~%s" % (q.qid, q.text, q.author))

    def on_ssa(self, p, fields):
        if len(fields) >= 2:
            self.host.log("room %s: survey answer of %s to %s: %s" % (self.name, p.name, fields[0],
                                                                      unescape_markup(fields[1])))

    def on_sg(self, p, fields):
        self.started_by.add(p.name)

    def on_nr(self, p, fields):
        """Moves the room's game on by one round (an operator's command)."""
        if self.phase == "question" and self.round < 4:
            for other in self.players:
                other.finished = True
            self.enter("summary")

    def on_lr(self, p, fields):
        self.lock_vote(p)

    def lock_vote(self, p):
        if not self.lock_requests:
            self.lock_since = self.now()
            for bot in [b for b in self.players if b.bot]:
                if self.rng.random() < 0.6:
                    self.later(self.rng.uniform(2, 8), lambda b=bot: self.lock_vote(b) if b in self.players else None)
        self.lock_requests.add(p.name)
        needed = (len(self.players) + 1) // 2 - len(self.lock_requests)
        if needed <= 0:
            self.set_locked(not self.locked)
            self.lock_requests = set()
            self.broadcast("lrs")
        else:
            self.broadcast("lr~%s~%d" % (p.name, needed))

    def set_locked(self, locked):
        self.locked = locked
        self.host.lock_changed(self.name, locked)
        self.host.log("room %s: %s" % (self.name, "locked" if locked else "unlocked"))

    def check_lock_vote(self):
        if self.lock_requests and self.now() - self.lock_since >= Timings.LOCK_VOTE:
            self.lock_requests = set()
            self.broadcast("lrf")

    def on_bp(self, p, fields):
        if fields:
            self.boot_vote(p, fields[0].lower())

    def boot_vote(self, voter, name):
        target = self.find(name)
        if target is None or target is voter:
            return
        voters = [x for x in self.players if x is not target and (not self.team_game or x.team == target.team)]
        if self.team_game and voter.team != target.team:
            return self.send(voter, "bpf~0")
        if len(self.players) < 4:
            return self.send(voter, "bpf~2" if self.team_game else "bpf~1")
        if voter.booted_once and name not in self.boots:
            return self.send(voter, "bpf~3")
        votes = self.boots.setdefault(name, set())
        if not votes:
            for bot in [b for b in voters if b.bot and b is not voter]:
                if self.rng.random() < 0.5:
                    self.later(self.rng.uniform(2, 8),
                               lambda b=bot: self.boot_vote(b, name) if b in self.players else None)
        votes.add(voter.name)
        voter.booted_once = True
        needed = len(voters) // 2 + 1 - len(votes)
        if needed <= 0:
            del self.boots[name]
            self.broadcast("bps~%s" % name)
            if target.conn is not None:
                target.conn.hang_up()
            self.remove(target, "booted")
        else:
            self.broadcast("bp~%s~%d" % (name, needed))

    def chat(self, p, text):
        """Room chat goes to everyone else as it came, in the client's own escaping (the
        sender's echo is the lobby's)."""
        line = "<c2m><lobbychat><player>%s</player><msg>%s</msg></lobbychat></c2m>" % (escape(p.name), text)
        for other in self.people():
            if other is not p:
                other.conn.send_game_xml(line)
        bots = [b for b in self.players if b.bot]
        if bots and self.rng.random() < 0.3:
            bot = self.rng.choice(bots)
            self.later(self.rng.uniform(2, 6), lambda: self.bot_say(bot, self.rng.choice(BOT_REPLIES)))

    # --- computer players -------------------------------------------------

    def bot_plan_round(self, bot):
        """Right, wrong and passed answers with human-like pauses, until the board or three
        strikes end the bot's round."""
        q = self.question
        skill = self.rng.uniform(0.2, 0.5)
        t = self.rng.uniform(18, 26)  # the client's round introduction takes about this long
        found, strikes, answers = set(), 0, []
        while strikes < STRIKES and len(found) < len(q.answers):
            t += self.rng.uniform(3, 12)
            if self.rng.random() < skill:
                left = [i for i in range(len(q.answers)) if i not in found]
                index = min(self.rng.choice(left), self.rng.choice(left))  # the top answers come first
                found.add(index)
                answers.append((t, index))
            else:
                strikes += 1
                answers.append((t, None))
        for when, index in answers:
            self.later(when, lambda b=bot, i=index, qid=q.qid: self.bot_answer(b, qid, i))

    def bot_answer(self, bot, qid, index):
        if bot not in self.players or self.phase != "question" or self.question.qid != qid or not bot.playing:
            return
        if bot.finished:
            return
        if index is None:
            bot.strikes += 1
            if bot.strikes >= STRIKES:
                self.player_finished(bot)
        elif index not in bot.found:
            self.right_answer(bot, index)

    def bot_plan_rushpot(self, bot):
        t = self.rng.uniform(60, 110)
        self.later(t, lambda b=bot: self.bot_rushpot(b))

    def bot_rushpot(self, bot):
        if bot not in self.players or self.phase != "rushpot" or bot.finished:
            return
        for i in range(RUSHPOT_ANSWERS):
            q = self.rushpot[i % RUSHPOT_QUESTIONS]
            points = self.rng.choice(q.answers)[0] if self.rng.random() < 0.55 else 0
            self.rushpot_answer(bot, points)

    def bot_chat(self, bot):
        if bot not in self.players:
            return
        if self.people():
            self.bot_say(bot, self.rng.choice(BOT_LINES))
        self.later(self.rng.uniform(*Timings.BOT_CHAT), lambda: self.bot_chat(bot))

    def bot_say(self, bot, text):
        if bot in self.players:
            self.broadcast_xml("<c2m><lobbychat><player>%s</player><msg>%s</msg></lobbychat></c2m>"
                               % (escape(bot.name), escape(text)))

    def keep_bots(self):
        """Between games a computer player now and then leaves and another comes."""
        bots = [b for b in self.players if b.bot]
        if bots and self.rng.random() < 0.3:
            self.remove(self.rng.choice(bots))
        while len([b for b in self.players if b.bot]) < self.wanted_bots:
            if self.add_bot() is None:
                break


BOT_NAMES = ["maisie", "otto", "priya", "quentin", "rosa", "sven", "tilda", "umar", "vera", "wim",
             "xena", "yusuf", "zoe", "arlo", "bea", "cyrus", "dalia", "emil", "fern", "gus"]
BOT_LINES = ["good luck everyone", "that one was hard", "lol", "I knew that one!", "nice answer",
             "who surveyed these people?", "gg", "hi all", "so close", "my brain is tired"]
BOT_REPLIES = ["hi!", "haha", "agreed", "good luck", "yes", "nice"]


class GameHost:
    """Every room's game; the lobby's connections call in, a thread ticks the rooms."""

    def __init__(self, bank, key, bots=3, scale=1.0, seed=1, log=None, rooms=(), web=None, always_play=False,
                 thresholds=None):
        self.bank = bank
        self.pc1 = PC1(key)
        # Ratings on the scale of the client's ranks, one per player name for the whole run.
        self.thresholds = thresholds or rating_thresholds_from_config()
        self.ratings = {}
        self.best = {}
        self.bots = bots
        self.scale = scale
        self.seed = seed
        self.lock = threading.RLock()
        self.rooms = {}
        self.start = time.monotonic()
        self.external_now = 0.0
        self.log_line = log or (lambda text: None)
        self.stopping = threading.Event()
        self.web = web  # the web side lists the computer players with the room's players
        self.always_play = always_play  # rooms play with computer players alone (tests join late)
        for name, team_game, bots_here in rooms:
            self.room(name, team_game, bots_here)
        self.thread = threading.Thread(target=self.run, name="gamehost", daemon=True)

    def now(self):
        if self.scale == 0:
            return self.external_now  # a test drives the clock ("clock MS" on stdin)
        return (time.monotonic() - self.start) * self.scale

    def set_clock(self, ms):
        with self.lock:
            self.external_now = max(self.external_now, ms / 1000.0)

    def log(self, text):
        self.log_line(text)

    def listed(self, room, player, present, team_game):
        if self.web is None:
            return
        if present:
            self.web.player_joined(room, player.name, str(player.team) if team_game else "-1")
        else:
            self.web.player_left(room, player.name)

    def rating_of(self, name, rng=None):
        """The player's rating; a new name gets one of a rank picked at random (people by
        their name, so a name keeps its rank from run to run)."""
        if name not in self.ratings:
            rng = rng or random.Random("%d/%s" % (self.seed, name))
            self.set_rating(name, spread_rating(rng, self.thresholds))
        return self.ratings[name]

    def set_rating(self, name, rating):
        self.ratings[name] = rating
        self.best[name] = max(rating, self.best.get(name, rating))
        return rating

    def rated(self, name):
        """(rating, best rating) of a player the host has rated, else None."""
        with self.lock:
            return (self.ratings[name], self.best[name]) if name in self.ratings else None

    def lock_changed(self, room, locked):
        if self.web is not None:
            self.web.room_locked(room, locked)

    def room(self, name, team_game, bots=None):
        room = self.rooms.get(name)
        if room is None:
            room = self.rooms[name] = Room(self, name, team_game, self.bots if bots is None else bots)
        return room

    def run(self):
        while not self.stopping.wait(0.02):
            with self.lock:
                for room in list(self.rooms.values()):
                    try:
                        room.tick()
                    except Exception:  # a fault in one room must not stop the others
                        self.log("room %s: error %s" % (room.name, traceback.format_exc().replace("\n", " | ")))
                        room.enter("idle")

    def stop(self):
        self.stopping.set()

    # --- called by the lobby's connections --------------------------------

    def join(self, conn, room_name, player, team):
        with self.lock:
            room = self.room(room_name, team in (0, 1))
            conn.game_room = room
            conn.game_player = room.join(conn, player.lower(), team)

    def leave(self, conn):
        with self.lock:
            room = getattr(conn, "game_room", None)
            if room is not None:
                room.remove(conn.game_player)
                conn.game_room = None

    def game_message(self, conn, text):
        with self.lock:
            room = getattr(conn, "game_room", None)
            if room is not None and conn.game_player in room.players:
                room.game_message(conn.game_player, text)

    def chat(self, conn, text):
        with self.lock:
            room = getattr(conn, "game_room", None)
            if room is not None and conn.game_player in room.players:
                room.chat(conn.game_player, text)

    def players(self, room_name):
        """(name, team, points) of a room's players, for the web side's player list."""
        with self.lock:
            room = self.rooms.get(room_name)
            return [(p.name, p.team, p.servlet_points) for p in room.players] if room else []

    def knows(self, name):
        with self.lock:
            return any(room.find(name) for room in self.rooms.values())

    def records(self):
        with self.lock:
            return {name: list(room.record) for name, room in self.rooms.items()}


def main(argv=None):
    """--questions: every round and Rushpot question of the bank as the host sends it, one a
    line (the client's own checks read them)."""
    import argparse
    import sys
    parser = argparse.ArgumentParser(description="The fake service's game host (run it through fakeservice.py --games).")
    parser.add_argument("--questions", action="store_true", help="print the bank's question messages")
    parser.add_argument("--bank", default=DEFAULT_BANK)
    parser.add_argument("--answer-key")
    args = parser.parse_args(argv)
    if not args.questions:
        parser.error("nothing to do (the host runs inside fakeservice.py --games)")
    try:
        host = GameHost(load_bank(args.bank), args.answer_key or answer_key_from_config(), bots=0)
    except (OSError, ValueError, BankError) as e:
        print("gamehost: %s" % e, file=sys.stderr)
        return 2
    room = Room(host, "bank", False, 0)
    for q in host.bank["round"] + host.bank["rushpot"]:
        print(room.question_message(q))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
