# Velmora: make run | make test | make bench
BUILD ?= build
JOBS ?= $(shell nproc)
# The build runs one job more than there are cores: a core is not left idle
# while a job reads its files or a link waits on the disk.
BUILD_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
DATA ?= $(BUILD)/data
# A new build folder gets Ninja's build files where ninja is there
# (install-deps.sh installs it, so this is asked when the folder is
# configured, after `deps`) and CMAKE_GENERATOR does not choose another; a
# folder configured before keeps its own. Under make every line of the build
# starts a cmake process to print it and every target a dependency scan of
# its own, a few per cent of a cold build's CPU time, and a target's files
# wait until the libraries it links are made, which leaves a core idle on a
# small machine; Ninja compiles them as soon as a core is free.
NINJA_IF_THERE = $$([ -z "$$CMAKE_GENERATOR" ] && command -v ninja >/dev/null && echo -G Ninja)
# The Python that has Debian's NumPy (`install-deps.sh bench`), even where another python3 comes first on PATH.
PYTHON ?= $(shell [ -x /usr/bin/python3 ] && echo /usr/bin/python3 || echo python3)

# CI builds from nothing every time: no compiler cache, so that what is
# measured and what must fit is a cold build (.ci/run sets CI=true).
# CI also builds without debug information: nobody reads a stack trace from
# it, and it costs about 40 % of the compile time and most of the link time.
ifneq ($(filter true 1 yes,$(CI)),)
export CCACHE_DISABLE := 1
CONFIG_FLAGS += -DVELMORA_DEBUG_INFO=OFF
# ... and compiles the test programs at -Og (the code under test keeps -O2).
CONFIG_FLAGS += -DVELMORA_TEST_OPTIMIZE=-Og
# ... and runs each test program once, all its tests in one process: starting
# a program (Qt, fonts) costs more than most of its tests take.
CONFIG_FLAGS += -DVELMORA_TEST_WHOLE_PROGRAMS=ON
# ... and builds every benchmark with the rest (not run: `make bench` runs
# them), so that a change that breaks one does not land.
CONFIG_FLAGS += -DVELMORA_BENCH=ON
# ... and installs clang (the fuzz build's compiler) to compile every core
# source with it too (cmake/ClangCheck.cmake), so that a source clang
# refuses does not land.
DEPS_SET := fuzz
CONFIG_FLAGS += -DVELMORA_CLANG_CHECK=ON
# ... and refuses a warning in the project's own code.
CONFIG_FLAGS += -DVELMORA_WERROR=ON
endif

.PHONY: all deps config build app run test sweep test-sanitize fuzz bench demo clean

all: build

deps:
	@./scripts/install-deps.sh $(DEPS_SET)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(NINJA_IF_THERE) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIG_FLAGS)

config: deps $(BUILD)/CMakeCache.txt

# Everything: the program, the tools and every test.
build: config
	cmake --build $(BUILD) -j$(BUILD_JOBS)

# Only what `make run` needs: the program and the demo tool.
app: config
	cmake --build $(BUILD) -j$(JOBS) --target velmora velmora_demo

demo: app
	@if [ ! -d "$(DATA)" ]; then \
	  if [ -x $(BUILD)/velmora_demo ]; then $(BUILD)/velmora_demo "$(DATA)"; else mkdir -p "$(DATA)"; fi; \
	fi

run: demo
	cd "$(DATA)" && "$(CURDIR)/$(BUILD)/velmora"

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The day sweep, not part of `make test`: the demo-data crossing tests with the
# demo made at a series of moments (scripts/demo-sweep.sh; SWEEP_FROM,
# SWEEP_DAYS and SWEEP_STEP choose the moments).
sweep: config
	cmake --build $(BUILD) -j$(JOBS) --target test_pairs_ui velmora_demo
	./scripts/demo-sweep.sh $(BUILD)

# Debug build with the address and undefined-behaviour sanitizers, in its own
# folder, running every test.
SANITIZE_ENV = QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$(CURDIR)/tests/support/asan.supp \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j$(JOBS)
	cd $(BUILD)-sanitize && $(SANITIZE_ENV) ctest --output-on-failure -j$(JOBS)

# Fuzz targets (tests/fuzz): libFuzzer builds in $(BUILD)-fuzz with clang,
# which `scripts/install-deps.sh fuzz` installs first; where clang cannot be
# had, the plain driver builds in $(BUILD). Under CI a warning fails this
# build too, as it fails the GCC build.
fuzz:
	@./scripts/install-deps.sh fuzz || echo "clang could not be installed"
	@if command -v clang++ >/dev/null; then \
	  cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
	    $(filter -DVELMORA_WERROR=%,$(CONFIG_FLAGS)) && \
	  cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzz_targets; \
	else \
	  echo "no clang: building the plain driver (run with -mutate=N)"; \
	  $(MAKE) config && cmake --build $(BUILD) -j$(JOBS) --target fuzz_targets; \
	fi

bench:
	@./scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON
	cmake --build $(BUILD)-bench -j$(JOBS)
	@for b in $(BUILD)-bench/bench_*; do [ -f "$$b" ] || continue; echo "== $$b"; $$b; done
	@echo "== the whole-list screens beside their NumPy peer (bench/peers)"
	@$(PYTHON) bench/peers/run.py $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(BUILD)-fuzz
