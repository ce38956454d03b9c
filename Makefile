# The two commands of the project: `make run` and `make test`. Both install what the
# build needs first (`make deps`).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
PORT ?= 0

DEB_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3 \
	libsdl1.2-dev libsdl-image1.2-dev libsdl-net1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev \
	libtinyxml-dev libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev \
	fonts-liberation fonts-dejavu-core fonts-dejavu-extra espeak-ng libwebkit2gtk-4.1-dev xvfb \
	libsecret-1-dev gnome-keyring dbus dbus-daemon openssl zlib1g-dev libxtst-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build test test-default test-asan test-tsan fuzz bench run clean

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

.PRECIOUS: build/%/build.ninja
build/%/build.ninja:
	cmake --preset $* > /dev/null

build-%: deps build/%/build.ninja
	cmake --build --preset $* -j $(JOBS)

build: build-default

# Only what the client needs to run: the program, its libraries and the runtime tree with
# the generated art and sounds (no test suite, benchmark or fuzz target).
client-%: deps build/%/build.ninja
	cmake --build --preset $* -j $(JOBS) --target ZarnivalMP runtree

test-default: build-default
	cd build/default && ctest -j $(JOBS) --output-on-failure --timeout 300

test-asan: build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest -j $(JOBS) --output-on-failure --timeout 600

# Every suite under ThreadSanitizer, one test per process and all cores at once: any report
# fails its test. Left out: the fake service's own checks and the driver choice, which are
# Python and hold nothing the sanitizer sees; and the whole game drawn twice a frame
# (WholeGameDrawing), which takes many minutes here: its drawing is main-thread code that the
# whole games of this run play as well, and the comparison runs in the default and asan runs.
TSAN_EXCLUDE := ^(fakeservice|rundriver|WholeGameDrawing)\.
test-tsan: build-tsan
	cd build/tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		ctest -j $(JOBS) --output-on-failure --timeout 600 -E '$(TSAN_EXCLUDE)'

# Each libFuzzer target runs for FUZZ_SECONDS; all of them at once.
fuzz: build-fuzz
	@mkdir -p build/fuzz/corpus; pids=""; fail=0; \
	for f in build/fuzz/bin/fuzz_*; do \
		[ -x "$$f" ] || continue; n=$$(basename $$f); mkdir -p build/fuzz/corpus/$$n; \
		seeds=$(CURDIR)/fuzz/corpus/$${n#fuzz_}; [ -d $$seeds ] || seeds=; \
		( $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 -artifact_prefix=$(CURDIR)/build/fuzz/$$n- \
			$(CURDIR)/build/fuzz/corpus/$$n $$seeds \
			> build/fuzz/$$n.log 2>&1 || { echo "$$n FAILED"; tail -40 build/fuzz/$$n.log; exit 1; } ) & pids="$$pids $$!"; \
	done; \
	for p in $$pids; do wait $$p || fail=1; done; \
	[ $$fail = 0 ] && echo "fuzz: every target ran $(FUZZ_SECONDS) s without a finding"; exit $$fail

test: deps
	$(MAKE) test-default
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) fuzz

bench: build-default
	@for b in build/default/bin/bench_*; do [ -x "$$b" ] && $$b; done

# The local fake service in the background, hosting games with computer players in every room
# (lobby on 127.0.0.1:11999, web pages and avatars on
# 127.0.0.1:11980, as the shipped configuration says), then the client: in a window when an X
# display answers (its web pages in the WebKitGTK window), headless (with the virtual mixer and
# the headless browser) when none does and in CI; SDL_VIDEODRIVER, FW_AUDIO and FW_BROWSER
# choose otherwise (tools/rundriver.sh).
RUN_LOBBY_PORT ?= 11999
RUN_WEB_PORT ?= 11980
run: client-default
	@mkdir -p build/default; \
	python3 tools/fakeservice/fakeservice.py --port $(RUN_LOBBY_PORT) --web-port $(RUN_WEB_PORT) --games --bots 3 \
		--scenario tools/fakeservice/games.scn \
		--deadline 86400 < /dev/null > build/default/fakeservice.log 2>&1 & svc=$$!; \
	trap 'kill $$svc 2>/dev/null' EXIT INT TERM; \
	for i in $$(seq 100); do grep -q '^web \(ca\|tls off\)' build/default/fakeservice.log 2>/dev/null && break; sleep 0.1; done; \
	if ! kill -0 $$svc 2>/dev/null; then echo "the fake service did not start:"; cat build/default/fakeservice.log; exit 1; fi; \
	echo "fake service: $$(head -1 build/default/fakeservice.log) (log: build/default/fakeservice.log)"; \
	video=$$(tools/rundriver.sh); audio=$${FW_AUDIO:-}; [ "$$video" = dummy ] && [ -z "$$audio" ] && audio=virtual; \
	ca=$$(sed -n 's/^web ca //p' build/default/fakeservice.log | head -1); \
	browser=$${FW_BROWSER:-}; [ "$$video" != dummy ] && [ -z "$$browser" ] && browser=webkit; \
	echo "client: video $$video, sound $${audio:-mixer}, web pages $${browser:-headless}"; \
	cd build/default/run && SDL_VIDEODRIVER=$$video FW_AUDIO=$$audio FW_BROWSER=$$browser FW_BROWSER_CAFILE=$$ca \
		../bin/ZarnivalMP

clean:
	rm -rf build

# The local fake game service alone, in the foreground (PORT=0 picks a free port; the
# first line it prints names it). Type "quit" to stop it.
.PHONY: fakeservice
fakeservice:
	python3 tools/fakeservice/fakeservice.py --port $(PORT)
