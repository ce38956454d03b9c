"""tools/rundriver.sh: which video driver `make run` picks for the environment it meets."""
import os
import socket
import subprocess
import sys

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "rundriver.sh")


def listener():
    """A TCP port that answers like an X display would (a connection is taken), 127.0.0.1:N."""
    for port in range(6200, 6990):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            s.close()
            continue
        s.listen(4)
        return s, port - 6000
    raise SystemExit("no free port for the stand-in display")


def closed_number():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    for port in range(6990, 6200, -1):
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
        s.close()
        return port - 6000
    raise SystemExit("no closed port")


def main():
    live, number = listener()
    dead = closed_number()
    base = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "DISPLAY", "CI")}
    cases = [
        ("no display", {}, "dummy"),
        ("a display that answers", {"DISPLAY": "127.0.0.1:%d" % number}, "x11"),
        ("a display that answers, with a screen", {"DISPLAY": "127.0.0.1:%d.0" % number}, "x11"),
        ("a display nobody answers", {"DISPLAY": "127.0.0.1:%d" % dead}, "dummy"),
        ("a local display nobody answers", {"DISPLAY": ":%d" % dead}, "dummy"),
        ("a display that is no display", {"DISPLAY": "nonsense"}, "dummy"),
        ("CI with a display", {"DISPLAY": "127.0.0.1:%d" % number, "CI": "true"}, "dummy"),
        ("the player's own choice", {"SDL_VIDEODRIVER": "x11"}, "x11"),
        ("the player's own choice with a display", {"SDL_VIDEODRIVER": "dummy",
                                                    "DISPLAY": "127.0.0.1:%d" % number}, "dummy"),
    ]
    failed = 0
    for what, env, expected in cases:
        out = subprocess.run(["sh", SCRIPT], env=dict(base, **env), capture_output=True, text=True, timeout=30)
        got = out.stdout.strip()
        if got != expected:
            failed += 1
            print("FAIL %s: %r, expected %r (%s)" % (what, got, expected, out.stderr.strip()))
    live.close()
    print("%d of %d cases right" % (len(cases) - failed, len(cases)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
