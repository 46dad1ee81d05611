# The two commands a player or a developer needs:
#   make play   set up, build and play
#   make test   set up, build and run every test
# and one more for the slow tests: `make test-long` also installs a headless browser, runs every
# test with the long ones switched on, then the kill test (1,000 rounds of SIGKILL while the game
# saves progress) and the level soak (the bot plays the twenty levels in a row in one process,
# resident memory within 150 MB and flat from level to level).
# Reliability checks (clang 16, installed by `scripts/setup clang` when they first run):
#   make test-asan   the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   make soak        every scene, and the twenty levels in a row by the bot, played for five
#                    rounds under that build, memory watched
#   make fuzz        the libFuzzer targets (fuzz/README.md); make fuzz-run runs each a while
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CLANG ?= clang-16
CLANGXX ?= clang++-16
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 900
KILL_ROUNDS ?= 1000

.PHONY: all setup setup-clang configure build play test test-long bench clean \
	build-asan test-asan soak fuzz fuzz-run

all: build

setup:
	@scripts/setup

setup-clang:
	@scripts/setup clang

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/moto-pursuit $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# Every test, with MP_LONG_TESTS set so the long ones run instead of skipping, then the full
# kill test (make test runs a short one) and one round of the twenty levels by the bot.
test-long: build
	@scripts/setup browser
	MP_LONG_TESTS=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	$(BUILD)/tools/killtest/mp-killtest --game $(BUILD)/moto-pursuit --rounds $(KILL_ROUNDS)
	$(BUILD)/tools/soak/mp-soak --only levels --rounds 1 --max-resident-mb 150 --level-growth-kb 2048

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Sanitizer runs: any report stops the program that made it, so a report fails the check. The
# suppression file covers leaks inside Mesa's drivers only; the drivers are preloaded so that
# they stay mapped until the leak check at exit and the suppressions can name them (a driver
# unloaded at exit shows up as an "<unknown module>" nothing could match).
MULTIARCH := $(shell dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
MESA_PRELOAD := $(shell for f in /usr/lib/$(MULTIARCH)/libEGL_mesa.so.0 \
	/usr/lib/$(MULTIARCH)/libGLX_mesa.so.0 /usr/lib/$(MULTIARCH)/dri/swrast_dri.so; do \
	[ -e $$f ] && printf '%s:' $$f; done)
SANITIZER_ENV = LD_PRELOAD=$(MESA_PRELOAD) \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

$(ASAN_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMP_SANITIZE=ON \
		-DCMAKE_C_COMPILER=$(CLANG) -DCMAKE_CXX_COMPILER=$(CLANGXX) $(CMAKE_FLAGS)

build-asan: setup-clang $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

soak: build-asan
	$(SANITIZER_ENV) $(ASAN_BUILD)/tools/soak/mp-soak --rounds 5

$(FUZZ_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMP_FUZZ=ON \
		-DCMAKE_C_COMPILER=$(CLANG) -DCMAKE_CXX_COMPILER=$(CLANGXX)

fuzz: setup-clang $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	fuzz/seed.sh $(FUZZ_BUILD)/fuzz-corpus

# Every target for FUZZ_SECONDS, two at a time; logs and findings under $(FUZZ_BUILD).
fuzz-run: fuzz
	fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
