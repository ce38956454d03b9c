#!/bin/sh
# The SDL video driver `make run` starts the client with: SDL_VIDEODRIVER when it is set;
# else a window ("x11") when the X display of DISPLAY answers; else headless ("dummy").
# CI (CI set) runs headless whatever the display.
if [ -n "${SDL_VIDEODRIVER:-}" ]; then
    echo "$SDL_VIDEODRIVER"
    exit 0
fi
if [ -n "${CI:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo dummy
    exit 0
fi
exec python3 - "$DISPLAY" <<'PY'
import socket, sys

# DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket.
display = sys.argv[1]
host, _, rest = display.rpartition(":")
number = rest.split(".")[0]
driver = "dummy"
if number.isdigit():
    try:
        if host in ("", "unix"):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            address = "/tmp/.X11-unix/X" + number
        else:
            s = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_STREAM)
            address = (host.strip("[]"), 6000 + int(number))
        s.settimeout(2)
        s.connect(address)
        s.close()
        driver = "x11"
    except OSError:
        pass
print(driver)
PY
