# Velmora: make run | make test | make bench
BUILD ?= build
JOBS ?= $(shell nproc)
DATA ?= $(BUILD)/data

.PHONY: all deps config build app run test test-sanitize bench demo clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

config: deps $(BUILD)/CMakeCache.txt

# Everything: the program, the tools and every test.
build: config
	cmake --build $(BUILD) -j$(JOBS)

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

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON
	cmake --build $(BUILD)-bench -j$(JOBS)
	@for b in $(BUILD)-bench/bench_*; do [ -f "$$b" ] || continue; echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(BUILD)-bench
