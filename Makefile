# Thin wrappers over scripts/ and CMake. `make run` and `make test` work on a
# fresh Debian 12 machine: both install missing packages first.
BUILD ?= build
JOBS ?= $(shell nproc)
BROWSER ?= chromium
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMHAWK_WERROR=ON

.PHONY: all deps configure build run test bench bench-startup demo screenshots package format clean

all: build

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/formhawk

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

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

demo: build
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
