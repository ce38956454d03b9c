"""The PC1 cipher (128-bit key) and its text form: each enciphered byte as a signed decimal
number followed by "." (the form in which the service sends answer keys and passwords)."""


class PC1:
    def __init__(self, key):
        if len(key) != 16:
            raise ValueError("the PC1 key must be 16 characters")
        self.key = [ord(c) & 0xFF for c in key]

    def encrypt(self, plain):
        """plain: bytes (or a Latin-1 str); returns the text form."""
        if isinstance(plain, str):
            plain = plain.encode("latin-1")
        stream = _Stream(self.key)
        out = []
        for p in plain:
            k = stream.next_word()
            stream.feed(p)
            c = p ^ (k >> 8) ^ (k & 0xFF)
            out.append("%d." % (c - 256 if c > 127 else c))
        return "".join(out)

    def decrypt(self, form):
        """The text form back to bytes; what follows the last "." is ignored and a piece
        that is no number counts as 0, as the client reads it."""
        pieces = form.split(".")[:-1]
        stream = _Stream(self.key)
        out = bytearray()
        for piece in pieces:
            c = _to_int(piece) & 0xFF
            k = stream.next_word()
            p = c ^ (k >> 8) ^ (k & 0xFF)
            stream.feed(p)
            out.append(p)
        return bytes(out)


def _to_int(text):
    text = text.strip()
    sign, digits = 1, ""
    if text[:1] in "+-" and text:
        sign, text = (-1 if text[0] == "-" else 1), text[1:]
    for ch in text:
        if not ch.isdigit():
            break
        digits += ch
    return sign * int(digits) if digits else 0


class _Stream:
    """The keystream of one call: 16-bit registers, multipliers 0x4e35 and 0x015a; every
    plain byte feeds back into the working key."""

    def __init__(self, key):
        self.key = list(key)
        self.words = [0] * 8
        self.si = 0
        self.x1a2 = 0

    def feed(self, plain):
        self.key = [b ^ plain for b in self.key]

    def next_word(self):
        k = 0
        for i in range(8):
            word = (self.key[2 * i] << 8) | self.key[2 * i + 1]
            self.words[i] = word if i == 0 else self.words[i - 1] ^ word
            k ^= self.mix(i)
        return k

    def mix(self, i):
        bx, cx = 0x4E35, 0x015A
        dx = (self.x1a2 + i) & 0xFFFF
        ax = self.words[i]
        ax, self.si = self.si, ax
        ax, dx = dx, ax
        if ax:
            ax = (ax * bx) & 0xFFFF
        ax, cx = cx, ax
        if ax:
            ax = (ax * self.si) & 0xFFFF
            cx = (ax + cx) & 0xFFFF
        ax, self.si = self.si, ax
        ax = (ax * bx) & 0xFFFF
        dx = (cx + dx) & 0xFFFF
        ax = (ax + 1) & 0xFFFF
        self.x1a2 = dx
        self.words[i] = ax
        return ax ^ dx
