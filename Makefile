# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)

RELEASE := build/release
TESTING := build/asan
THREADS := build/tsan
# The threaded layers run once more under ThreadSanitizer.
TSAN_TESTS := tests/kernel/tvk_kernel_tests tests/device/tvk_device_tests tests/jacket/tvk_jacket_tests \
              tests/app/tvk_app_tests

.PHONY: run analyze-demo test build bench deps clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# The meter in a browser, with the simulated jacket hearing a street.
run: build
	@$(RELEASE)/host/tvk7 --ui web --root build/device-root

# The analyzer over the demo recording.
analyze-demo: build
	@$(RELEASE)/tools/tvk7-analyze $(RELEASE)/demo/street-30s.wav

test: deps
	@cmake -S . -B $(THREADS) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVK_TSAN=ON -DTVK_BENCH=OFF >/dev/null
	@cmake --build $(THREADS) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@for t in $(TSAN_TESTS); do \
	  echo "ThreadSanitizer: $$t"; \
	  TSAN_OPTIONS=halt_on_error=1 $(THREADS)/$$t --gtest_brief=1 || exit 1; \
	done
	@cmake -S . -B $(TESTING) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVK_SANITIZE=ON -DTVK_BENCH=OFF >/dev/null
	@cmake --build $(TESTING) -j $(JOBS)
	@cd $(TESTING) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@$(RELEASE)/bench/tvk7-bench

clean:
	rm -rf build
