# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)

RELEASE := build/release
RUNNING := build/run
TESTING := build/asan
THREADS := build/tsan
CLANG   := build/clang
# The threaded layers run once more under ThreadSanitizer: the kernel, the
# jacket and its device, the meter and the application, the window system's
# cross-thread messages, the host and the web server's threads, the batch
# tools' (a batch's workers, the converting reader).
TSAN_TESTS := tests/kernel/tvk_kernel_tests tests/device/tvk_device_tests tests/jacket/tvk_jacket_tests \
              tests/meter/tvk_meter_tests tests/app/tvk_app_tests tests/ui/tvk_ui_tests \
              tests/host/tvk_host_tests tests/web/tvk_web_tests tests/tools/tvk_tools_tests
# Warnings stop the builds of developers and CI, not a user's.
WERROR := -DTVK_WERROR=ON

# The libFuzzer harnesses of tests/fuzz, built with clang. `make fuzz
# SECONDS=N` runs each for N seconds; inputs that make one fail are left in
# $(FUZZING)/crashes/NAME/, to be kept in tests/fuzz/crashes/NAME/ once mended.
FUZZING ?= build/fuzz
SECONDS ?= 60
FUZZ_HARNESSES := measurement-file settings-file calibration-constants bmp-decoder json-value

.PHONY: run programs analyze-demo test build bench bench-page soak lint fuzz deps run-deps clean

deps:
	@scripts/install-deps

run-deps:
	@scripts/install-deps --run

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# The programs alone, without tests and benchmarks, so a first start is quick.
programs: run-deps
	@cmake -S . -B $(RUNNING) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVK_TESTS=OFF -DTVK_BENCH=OFF -DTVK_WERROR=OFF >/dev/null
	@cmake --build $(RUNNING) -j $(JOBS) --target tvk7 tvk7-analyze tvkdump tvk7-report

# The meter in a browser, with the simulated jacket hearing a street.
run: programs
	@$(RUNNING)/host/tvk7 --ui web --root build/device-root

# The analyzer over the demo recording.
analyze-demo: programs
	@cmake --build $(RUNNING) --target demo-recording
	@$(RUNNING)/tools/tvk7-analyze $(RUNNING)/demo/street-30s.wav

# The format gate: clang-format, then a few clang-tidy checks.
lint: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR) >/dev/null
	@scripts/lint $(RELEASE)

test: deps
	@cmake -S . -B $(THREADS) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVK_TSAN=ON -DTVK_BENCH=OFF $(WERROR) >/dev/null
	@cmake --build $(THREADS) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@export TSAN_OPTIONS=halt_on_error=1; TIMEFORMAT='  %1R s'; \
	for t in $(TSAN_TESTS); do \
	  echo "ThreadSanitizer: $$t"; \
	  time $(THREADS)/$$t --gtest_brief=1 || exit 1; \
	done
	@echo "clang 14: building everything, warnings as errors, and running its tests but the browser's"
	@cmake -S . -B $(CLANG) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 $(WERROR) >/dev/null
	@cmake --build $(CLANG) -j $(JOBS) -- --quiet
	@cd $(CLANG) && ctest --output-on-failure -j $(JOBS) --timeout 600 -E '_e2e$$'
	@cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVK_SANITIZE=ON -DTVK_BENCH=OFF $(WERROR) >/dev/null
	@cmake --build $(TESTING) -j $(JOBS)
	@cd $(TESTING) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: deps
	@cmake -S . -B $(FUZZING) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DTVK_FUZZ=ON -DTVK_TESTS=OFF -DTVK_BENCH=OFF $(WERROR) >/dev/null
	@cmake --build $(FUZZING) -j $(JOBS) --target $(addprefix fuzz-,$(FUZZ_HARNESSES))
	@failed=0; for h in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZING)/corpus/$$h $(FUZZING)/crashes/$$h; \
	  echo "fuzz: $$h for $(SECONDS) s"; \
	  $(FUZZING)/tests/fuzz/fuzz-$$h $(FUZZING)/corpus/$$h tests/fuzz/corpus/$$h \
	    $$( [ -d tests/fuzz/crashes/$$h ] && echo tests/fuzz/crashes/$$h ) \
	    -max_total_time=$(SECONDS) -artifact_prefix=$(FUZZING)/crashes/$$h/ -print_final_stats=1 \
	    >$(FUZZING)/$$h.log 2>&1 || failed=1; \
	  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added' $(FUZZING)/$$h.log; \
	  ls $(FUZZING)/crashes/$$h | sed "s|^|  failing input: $(FUZZING)/crashes/$$h/|"; \
	done; exit $$failed

bench: build
	@$(RELEASE)/bench/tvk7-bench

# The page's history panel drawing a day and a week of intervals in
# Chromium against the meter (bench/history-panel.mjs; writes 2.4 GB of
# measurement files under /tmp while it runs).
bench-page: build
	@node bench/history-panel.mjs --tvk7 $(RELEASE)/host/tvk7 --daylong $(RELEASE)/tests/e2e/tvk7-daylong

# The meter recording SOAK_HOURS of signal in fast pace, its memory sampled
# (bench/soak.sh); some minutes for a day of signal, so not in make test.
SOAK_HOURS ?= 24
soak: programs
	@bench/soak.sh $(RUNNING) $(SOAK_HOURS) $(RUNNING)/soak-rss.csv

clean:
	rm -rf build
