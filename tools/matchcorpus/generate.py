#!/usr/bin/env python3
"""Writes a seeded corpus of answer boards for the matcher's differential test.

Each board is one typed guess and seven match keys, as a question of the live game holds
them. Keys use every marker, alternatives, numbers, clock times, synonym phrases from the
matcher's own table, joins and noise words; guesses are made from one of the keys by edits
(typos, endings, synonyms, joins, number forms, extra and missing words) or from random words.

Output, one line each: "G<TAB>guess" for a board, then "K<TAB>key" seven times.
The same seed gives the same file. Standard library only.

    python3 tools/matchcorpus/generate.py --seed 18 --boards 15000 > boards.txt
"""

import argparse
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
VOCABULARY = os.path.join(HERE, "..", "..", "game", "MatchVocabulary.cpp")

NOISE = ["A", "ABOUT", "AN", "AND", "AS", "AT", "BY", "FOR", "FROM", "IN", "OF", "ON", "SOME",
         "THE", "TO", "WITH"]
UNITS = ["ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN",
         "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN",
         "NINETEEN"]
ORDINALS = ["ZEROTH", "FIRST", "SECOND", "THIRD", "FORTH", "FOURTH", "FIFTH", "SIXTH", "SEVENTH",
            "EIGHTH", "NINTH", "TENTH", "ELEVENTH", "TWELFTH", "THIRTEENTH", "NINETEENTH"]
TENS = ["TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"]
TENTHS = ["TWENTIETH", "THIRTIETH", "FORTIETH", "NINETIETH"]
ENDINGS = ["D", "E", "ED", "EE", "ENING", "EN", "ER", "ERS", "ES", "EST", "IE", "ING", "INGS",
           "ION", "LY", "MENT", "NESS", "R", "S", "SES", "IES", "Y", "MAN", "MEN", "MANS", "MENS"]
WORDS = """
DOG CAT HOUSE CAR TREE WATER FIRE PHONE MONEY SCHOOL TEACHER DOCTOR NURSE POLICE BABY MOTHER
FATHER SISTER BROTHER FRIEND PARTY BIRTHDAY CHRISTMAS SUMMER WINTER BEACH OCEAN MOUNTAIN RIVER
PIZZA BREAD CHEESE APPLE BANANA ORANGE CHICKEN BURGER SANDWICH COOKIE CAKE BREAKFAST DINNER LUNCH
KITCHEN BEDROOM GARAGE GARDEN OFFICE WORK JOB BOSS MEETING COMPUTER TELEVISION RADIO MUSIC GUITAR
PIANO DANCE SING RUN RUNNING PLAY PLAYED PLAYER SLEEP SHOWER BATH TEETH HAIR SHOES SOCKS HAT
GLASSES WATCH RING WALLET PURSE KEYS BOOK NEWSPAPER MAGAZINE LETTER EMAIL STAMP TRUCK BUS TRAIN
PLANE BOAT BICYCLE MOTORCYCLE HELMET FOOTBALL BASEBALL BASKETBALL SOCCER GOLF TENNIS HOCKEY
BASE BALL BASKET FOOT HOT DOG DOGS SNOW BALL MAN FIREMAN FIREMEN WOMAN WOMEN HUMAN BERRY BERRIES
STRAWBERRY STRAWBERRIES TELEVISION RECEIVE RECIEVE BEAR BEARS CHICAGO BIG LITTLE SMALL RED BLUE
GREEN YELLOW BLACK WHITE PURPLE PINK BROWN GOLD SILVER DIAMOND FLOWER ROSE DAISY GRASS DIRT MUD
ROCK ROLL STONE SAND SHELL FISH SHARK WHALE DOLPHIN HORSE COW PIG SHEEP GOAT DUCK GOOSE TURKEY
LION TIGER ELEPHANT GIRAFFE MONKEY ZEBRA SNAKE SPIDER MOUSE RAT BAT OWL EAGLE PARROT CANARY
SALT PEPPER SUGAR HONEY BUTTER MILK COFFEE TEA JUICE SODA BEER WINE VODKA WHISKEY COCKTAIL
DENTIST LAWYER PLUMBER CARPENTER ELECTRICIAN MECHANIC SCIENTIST ENGINEER ACCOUNTANT PROGRAMMER
VACATION HOLIDAY WEEKEND MONDAY FRIDAY SATURDAY SUNDAY JANUARY FEBRUARY DECEMBER MORNING NIGHT
HOSPITAL CHURCH LIBRARY MUSEUM THEATER STADIUM AIRPORT STATION HOTEL RESTAURANT BAKERY MARKET
UMBRELLA BLANKET PILLOW MATTRESS CURTAIN WINDOW DOOR CARPET MIRROR CLOCK CANDLE LAMP TABLE
CHAIR SOFA COUCH DESK SHELF DRAWER CLOSET BASEMENT ATTIC ROOF CHIMNEY FENCE SIDEWALK STREET
LAW LAWS DOORS IN-LAWS MOTHER-IN-LAW ROCK-N-ROLL DR MR MRS ST MT TV XMAS CO INC JR SR
EXTRAORDINARY UNBELIEVABLE RESPONSIBILITY COMMUNICATION INTERNATIONAL REFRIGERATOR
ENTERTAINMENT ADMINISTRATION ENCYCLOPEDIA CONGRATULATIONS PHOTOGRAPHY MISUNDERSTANDING
""".split()
LATIN1 = ["CAF\xc9", "NI\xd1O", "\xc9T\xc9", "M\xdcLLER", "\xe9clair", "pi\xf1ata"]
PUNCT = "@$%()-_+[]\\{};',\"./<>?`!#^=*~&:"


def load_synonyms():
    """The phrase groups of the matcher's table, read from its source."""
    with open(VOCABULARY, encoding="latin-1") as f:
        text = f.read()
    body = text[text.index("SYNONYMS[SYNONYM_ENTRY_COUNT] = {"):]
    body = body[:body.index("};")]
    entries = re.findall(r'"((?:[^"\\]|\\.)*)"', body)
    groups, group = [], []
    for e in entries:
        if e == "":
            groups.append(group)
            group = []
        else:
            group.append(e)
    groups.append(group)
    return groups


class Generator:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.groups = load_synonyms()
        self.phrases = [p for g in self.groups for p in g]

    # ---- words and keys
    def number(self):
        r = self.r
        kind = r.randrange(12)
        if kind == 0:
            return str(r.randrange(0, 20))
        if kind == 1:
            return str(r.randrange(20, 1000))
        if kind == 2:
            return str(r.randrange(1000, 3000))
        if kind == 3:
            return "{:,}".format(r.randrange(1000, 100000))
        if kind == 4:
            v = r.randrange(1, 40)
            ends = ["TH", "ST", "ND", "RD"]
            return str(v) + r.choice(ends)
        if kind == 5:
            return "%d:%02d" % (r.randrange(0, 26), r.randrange(0, 61))
        if kind == 6:
            return "%d.%d" % (r.randrange(0, 20), r.randrange(0, 10))
        if kind == 7:
            return r.choice(UNITS)
        if kind == 8:
            t = r.choice(TENS)
            return t + (r.choice([" ", ""]) + r.choice(UNITS[1:10]) if r.random() < 0.7 else "")
        if kind == 9:
            return r.choice(ORDINALS + TENTHS)
        if kind == 10:
            parts = [r.choice(UNITS[1:10]), r.choice(["HUNDRED", "THOUSAND"])]
            if r.random() < 0.6:
                parts.append(r.choice(TENS))
            if r.random() < 0.5:
                parts.append(r.choice(UNITS[1:10]))
            return " ".join(parts)
        return r.choice(["NINETEEN EIGHTY FOUR", "TWENTY TWENTY", "HUNDRED", "7 11", "1984", "2,500",
                         "TWO THOUSAND FIVE HUNDRED SIX", "3:30", "12:05", "3:00", "$5", "10", "10000"])

    def word(self):
        r = self.r
        x = r.random()
        if x < 0.45:
            w = r.choice(WORDS)
        elif x < 0.65:
            w = r.choice(self.phrases)
        elif x < 0.75:
            w = self.number()
        elif x < 0.83:
            w = r.choice(WORDS) + r.choice(ENDINGS)
        elif x < 0.88:
            w = r.choice(NOISE)
        elif x < 0.90:
            w = r.choice(LATIN1)
        elif x < 0.93:
            w = "".join(r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(r.randrange(1, 14)))
        elif x < 0.96:
            w = r.choice(WORDS) + r.choice(WORDS)
        else:
            w = r.choice(["*", "IN LAW", "IN DOOR", "MOTHER IN LAW", "SALT & PEPPER", "BOOOOK",
                          "\"QUOTED\"", "DIAL-UP", "DIALUP", "M&M'S", "CARL`S JR", "A.B.C.", "DR.",
                          "ROCK-N-ROLL", "TWENTYFIVE", "FORTYTWO", "SPIC-AND-SPAN", "7 UP"])
        return w

    def marked(self, w):
        r = self.r
        x = r.random()
        if x < 0.62:
            return w
        markers = ""
        for _ in range(1 if r.random() < 0.8 else r.randrange(2, 4)):
            markers += r.choice("!^~#==")
        return markers + w

    def alternative(self):
        r = self.r
        n = r.choice([1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5]) if r.random() < 0.97 else r.randrange(7, 24)
        return " ".join(self.marked(self.word()) for _ in range(n))

    def key(self):
        r = self.r
        x = r.random()
        if x < 0.04:
            return self.number()
        if x < 0.06:
            return "%d:%02d" % (r.randrange(0, 26), r.randrange(0, 61))
        n = r.choice([1, 1, 1, 1, 2, 2, 2, 3]) if r.random() < 0.98 else r.randrange(4, 25)
        alts = [self.alternative() for _ in range(n)]
        out = alts[0]
        for a in alts[1:]:
            out += r.choice(["/", "|", " / ", " | ", "|"]) + a
        return self.noise_text(out, 0.1)

    def heavy_key(self):
        """Keys built to reach the expensive stages."""
        r = self.r
        kind = r.randrange(4)
        if kind == 0:
            return "|".join("=" + r.choice(self.phrases) for _ in range(20))
        if kind == 1:
            return "!=" + r.choice(self.phrases) + " " + " ".join("=" + r.choice(self.phrases) for _ in range(r.randrange(3, 19)))
        if kind == 2:
            return " ".join(self.marked(r.choice(WORDS[-12:]) + r.choice(["", "S", "ING"])) for _ in range(20))
        return " ".join(self.number() for _ in range(r.randrange(3, 12)))

    def noise_text(self, text, p):
        """Random case, punctuation and doubled spaces."""
        r = self.r
        if r.random() >= p:
            return text
        out = []
        for c in text:
            y = r.random()
            if y < 0.03:
                out.append(r.choice(PUNCT))
            if y < 0.06 and c == " ":
                out.append(" ")
            out.append(c.lower() if r.random() < 0.3 else c)
        return "".join(out)

    # ---- guesses
    def typo(self, w):
        r = self.r
        if not w:
            return w
        i = r.randrange(len(w))
        k = r.randrange(5)
        if k == 0:
            return w[:i] + w[i + 1:]
        if k == 1:
            return w[:i] + r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + w[i:]
        if k == 2:
            return w[:i] + r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + w[i + 1:]
        if k == 3 and i + 1 < len(w):
            return w[:i] + w[i + 1] + w[i] + w[i + 2:]
        return w + w[-1] * r.randrange(1, 4)

    def synonym_of(self, w):
        for g in self.groups:
            if w in g:
                return self.r.choice(g)
        return w

    def edit_word(self, w):
        r = self.r
        k = r.randrange(17)
        if k in (13, 14):
            return self.typo(w)
        if k == 15:
            return self.synonym_of(w)
        if k == 0:
            return self.typo(w)
        if k == 1:
            return self.typo(self.typo(w))
        if k == 2:
            return w + r.choice(ENDINGS)
        if k == 3:
            for e in sorted(ENDINGS, key=len, reverse=True):
                if w.endswith(e) and len(w) > len(e) + 2:
                    return w[:-len(e)]
            return w + "S"
        if k == 4:
            return self.synonym_of(w)
        if k == 5 and len(w) > 3:
            i = r.randrange(1, len(w) - 1)
            return w[:i] + " " + w[i:]
        if k == 6:
            return r.choice(self.phrases)
        if k == 7:
            return self.number()
        if k == 8:
            return w.lower()
        if k == 9:
            return ""
        if k == 10:
            return w + " " + r.choice(WORDS)
        if k == 11:
            return r.choice(NOISE) + " " + w
        if k == 12 and w.isdigit() and int(w) < 1000:
            return self.spell(int(w))
        return w

    def spell(self, v):
        if v < 20:
            return UNITS[v]
        if v < 100:
            return TENS[v // 10 - 2] + ("" if v % 10 == 0 else " " + UNITS[v % 10])
        return UNITS[v // 100] + " HUNDRED" + ("" if v % 100 == 0 else " " + self.spell(v % 100))

    def guess_from(self, key):
        r = self.r
        alts = re.split(r"[/|]", key)
        alt = r.choice(alts)
        words = [w.lstrip("!^~#=") for w in alt.split()]
        x = r.random()
        if x < 0.15:
            return alt.replace("!", "").replace("^", "").replace("#", "").replace("=", "")
        out = []
        for w in words:
            if r.random() < 0.4:
                w = self.edit_word(w)
            if w:
                out.append(w)
        if r.random() < 0.15:
            out.insert(r.randrange(len(out) + 1), r.choice(WORDS))
        if r.random() < 0.1 and len(out) > 1:
            i = r.randrange(len(out) - 1)
            out[i:i + 2] = [out[i] + out[i + 1]]
        if r.random() < 0.05:
            out.append("~" + r.choice(WORDS))
        guess = " ".join(out)
        if r.random() < 0.05:
            while len(guess) < 79:
                guess += " " + r.choice(WORDS)
            guess = guess[:r.choice([79, 79, 80, 120])]
        return self.noise_text(guess, 0.15)

    def random_guess(self):
        r = self.r
        n = r.choice([1, 1, 2, 2, 3, 4, 6, 10])
        g = " ".join(self.word() for _ in range(n))
        if r.random() < 0.2:
            g = "".join(r.choice(PUNCT + " ABC") for _ in range(r.randrange(0, 8)))
        return self.noise_text(g, 0.2)

    def board(self):
        r = self.r
        heavy = r.random() < 0.01
        keys = []
        base = self.key()
        for i in range(7):
            x = r.random()
            if heavy:
                keys.append(self.heavy_key())
            elif x < 0.35:
                keys.append(base)
            elif x < 0.55:
                # A variant of the base: other markers or one more alternative.
                words = base.replace("|", " | ").split()
                keys.append(" ".join(self.marked(w.lstrip("!^~#=")) if w != "|" else "|" for w in words))
            else:
                keys.append(self.key())
        if r.random() < 0.12:
            guess = self.random_guess()
        else:
            guess = self.guess_from(base if r.random() < 0.6 else r.choice(keys))
        return guess, keys


def clean(text):
    return text.replace("\t", " ").replace("\n", " ").replace("\r", " ").replace("\0", " ")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=18)
    ap.add_argument("--boards", type=int, default=15000)
    args = ap.parse_args()
    gen = Generator(args.seed)
    out = sys.stdout.buffer
    for _ in range(args.boards):
        guess, keys = gen.board()
        out.write(("G\t" + clean(guess) + "\n").encode("latin-1"))
        for k in keys:
            out.write(("K\t" + clean(k) + "\n").encode("latin-1"))


if __name__ == "__main__":
    main()
