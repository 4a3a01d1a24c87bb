# zuplan: `make` builds build/zuplan, `make run ARGS='...'` runs it,
# `make test` runs every test, `make bench` times the copy against dd.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian packages the build and the tests need.
PACKAGES := cmake g++ make libgtest-dev tmux attr
# And what the benchmark needs besides (dd is in coreutils).
BENCH_PACKAGES := python3 time coreutils

# ARGS is passed to the program unchanged: "$" begins a hexadecimal number,
# and neither make nor the shell may expand it.
RUN_ARGS := $(value ARGS)
export RUN_ARGS

.PHONY: all build run test bench deps bench-deps clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@set -f; exec ./$(BUILD_DIR)/zuplan $$RUN_ARGS

deps bench-deps:
	@missing=""; \
	for p in $(if $(filter bench-deps,$@),$(BENCH_PACKAGES),$(PACKAGES)); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# BENCH_ARGS: --quick (small sizes, one pair), --pairs N.
bench: deps bench-deps
	/usr/bin/python3 bench/copy_bench.py --build $(BUILD_DIR) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD_DIR)
