# Thin wrappers over scripts/ and CMake. `make run` and `make test` work on a
# fresh Debian 12 machine: both install missing packages first.
BUILD ?= build
JOBS ?= $(shell nproc)
BROWSER ?= chromium
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMHAWK_WERROR=ON

.PHONY: all deps configure build program run test sanitize-test fuzz bench bench-startup demo screenshots package format clean

all: build

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

# Everything: the program, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone (what `make run` and `make demo` need): no test is built.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target formhawk

run: program
	$(BUILD)/src/formhawk

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The unit and command-line tests again, built with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in their own folder. Any finding fails the
# test that met it.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_LABELS ?= unit cli
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
	-DFORMHAWK_WERROR=ON -DFORMHAWK_SANITIZERS=address,undefined
sanitize-test: deps
	@if [ ! -f $(SANITIZE_BUILD)/build.ninja ]; then \
		CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(SANITIZE_FLAGS); fi
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target $(addprefix tests_,$(SANITIZE_LABELS))
	cd $(SANITIZE_BUILD) && \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -L '^($(subst $() ,|,$(SANITIZE_LABELS)))$$'

# Builds the fuzz targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in FUZZ_BUILD and runs each for FUZZ_SECONDS;
# fails when one finds a fault (the input lands in fuzz/findings/).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	$(BUILD)/bench/formhawk_bench
	$(BUILD)/bench/formhawk_urlbench
	@if command -v npm >/dev/null && [ ! -d bench/perfield/node_modules/playwright-core ]; then \
		npm install --prefix bench/perfield --no-audit --no-fund; fi
	$(BUILD)/bench/formhawk_fillbench
	$(MAKE) bench-startup

# Start-up of the window beside an empty Qt window, both under Xvfb.
bench-startup: build
	$(BUILD)/bench/formhawk_startupbench $(BUILD)/src/formhawk $(BUILD)/bench/formhawk_emptywindow

demo: program
	BUILD=$(BUILD) BROWSER=$(BROWSER) scripts/demo

screenshots: build
	scripts/screenshots

# A Debian package of the program in $(BUILD), made by CPack.
package: build
	cmake --build $(BUILD) --target package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
