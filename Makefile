# zuplan: `make` builds build/zuplan, `make run ARGS='...'` runs it,
# `make test` runs every test; `make test-sanitize` runs them again under
# AddressSanitizer and UndefinedBehaviorSanitizer; `make fuzz` runs each
# fuzz target for FUZZ_SECONDS (default 60); `make bench` times the copy
# against dd; `make install` installs under PREFIX (and DESTDIR), `make
# uninstall` takes it away again;
# `make package` builds the Debian package and `make lint-package` checks it
# with lintian; `make windows` cross-builds build-windows/zuplan.exe and
# `make test-windows` runs its tests under Wine; `make strict` builds
# everything with GCC and with clang, every warning an error; `make lint`
# checks the code with clang-format and clang-tidy.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian packages the program's build needs, and the tests besides.
BUILD_PACKAGES := cmake g++ make
# The tests build the package (dpkg-dev, debhelper), check the manual page
# (groff-base) and the completion with bash-completion loaded too, and copy
# onto a file system that clones blocks (xfsprogs).
PACKAGES := $(BUILD_PACKAGES) libgtest-dev tmux less groff-base dpkg-dev debhelper \
	bash-completion xfsprogs
# What debian/control's Build-Depends names (GoogleTest for the tests the
# build runs), and dpkg-buildpackage.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev debhelper libgtest-dev
LINTIAN_PACKAGES := lintian
# And what the benchmark needs besides (dd and cp are in coreutils; its rows
# on file systems that clone blocks make XFS with xfsprogs and btrfs with
# btrfs-progs, and look for the blocks shared with filefrag, in e2fsprogs).
BENCH_PACKAGES := python3 time coreutils xfsprogs btrfs-progs e2fsprogs

# ARGS is passed to the program unchanged: "$" begins a hexadecimal number,
# and neither make nor the shell may expand it.
RUN_ARGS := $(value ARGS)
export RUN_ARGS

.PHONY: all build build-deps run test bench deps bench-deps clean test-sanitize \
	fuzz fuzz-deps \
	install uninstall package package-deps lint-package lintian-deps lint lint-deps strict \
	windows windows-deps test-windows windows-test-deps

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

# The program and its default language file alone; `make test` builds the
# tests.
build: build-deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zuplan default_language_file

build-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BUILD_PACKAGES)"

run: build
	@set -f; exec ./$(BUILD_DIR)/zuplan $$RUN_ARGS

# The program alone in PREFIX/bin; its language files, manual page and bash
# completion under PREFIX/share. DESTDIR, when given, is put in front.
PREFIX ?= /usr/local
DESTDIR ?=
install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD_DIR) --prefix '$(PREFIX)'

# Every file `make install` put in place for the same PREFIX and DESTDIR,
# and zuplan's own folders left empty; nothing else.
uninstall: build
	cmake -DBUILD_DIR='$(abspath $(BUILD_DIR))' -DPREFIX='$(PREFIX)' -DDESTDIR='$(DESTDIR)' \
	  -P cmake/uninstall.cmake

package-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"

# build/zuplan_VERSION_ARCH.deb, built by dpkg-buildpackage from debian/ in
# a copy of the tree inside the build folder.
package: package-deps
	tools/build_package.sh $(BUILD_DIR) $(JOBS)

lintian-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(LINTIAN_PACKAGES)"

# Fails on lintian's errors and warnings.
lint-package: package lintian-deps
	lintian --fail-on error,warning --info $(BUILD_DIR)/zuplan_*.deb

# Installs what is missing of PACKAGES (root), or prints the line to run.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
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

# Configured again: a build made before GoogleTest was there has no tests.
# WERROR=ON keeps the build `make strict` made, every warning an error.
WERROR ?= OFF
test: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DZUPLAN_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite again, with every sanitizer report a failure.
SANITIZE_DIR ?= build-sanitize
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:exitcode=86 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DZUPLAN_SANITIZE=ON
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang in the folder `make strict` builds the
# clang tree in. Each runs for FUZZ_SECONDS on its seed corpus in
# fuzz/corpus; what it finds new is kept in the build directory, never in
# the seeds.
FUZZ_DIR ?= build-clang
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := parse_number_fuzz command_line_fuzz key_decoder_fuzz language_file_fuzz \
	shell_quote_fuzz piped_answers_fuzz
FUZZ_PACKAGES := cmake make clang libclang-rt-14-dev

fuzz-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DZUPLAN_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  name=$${t%_fuzz}; mkdir -p $(FUZZ_DIR)/corpus/$$name; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/$$name- \
	    $(FUZZ_DIR)/corpus/$$name fuzz/corpus/$$name; \
	done

# The program and the tests with GCC, in the main build (`make test
# WERROR=ON` runs them without building again), and the program, the tests
# and the fuzz targets with clang, in the fuzz targets' folder; every warning
# an error. One build of each compiler serves it all.
strict: deps fuzz-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DZUPLAN_WERROR=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DZUPLAN_FUZZ=ON \
	  -DZUPLAN_WERROR=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# clang-format (check mode) and clang-tidy over src/, tests/, fuzz/ and
# tools/; any finding fails. The two build folders are only configured,
# for their compile commands: the Linux one with clang, the tests and the
# fuzz targets, the Windows one with the cross compiler.
LINT_DIR ?= build-lint
LINT_WINDOWS_DIR ?= build-lint-windows
LINT_PACKAGES := cmake make python3 clang clang-format clang-tidy libgtest-dev googletest \
	g++-mingw-w64-x86-64-posix

lint-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(LINT_PACKAGES)"

lint: lint-deps
	CC=clang CXX=clang++ cmake -S . -B $(LINT_DIR) -DCMAKE_BUILD_TYPE=Debug \
	  -DZUPLAN_FUZZ=ON -DZUPLAN_SANITIZE=ON -DZUPLAN_WINDOWS_EXE=$(abspath $(LINT_DIR))/zuplan.exe
	cmake -S . -B $(LINT_WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Debug
	tools/lint.sh $(LINT_DIR) $(LINT_WINDOWS_DIR) $(JOBS)

bench-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"

# BENCH_ARGS: --quick (small sizes, one pair), --pairs N, --rows 12,13 (only
# those rows).
bench: deps bench-deps
	/usr/bin/python3 bench/copy_bench.py --build $(BUILD_DIR) $(BENCH_ARGS)

# The Windows build: mingw-w64 (the POSIX-threads variant), GoogleTest's
# sources for its unit tests, and Wine to run them; the tests' Linux side
# (the end-to-end harness, the Linux build to compare with, tmux) besides.
WINDOWS_DIR ?= build-windows
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix googletest wine wine64
WINDOWS_TEST_PACKAGES := g++ libgtest-dev tmux
WINDOWS_ABS_DIR = $(abspath $(WINDOWS_DIR))
# A Wine process now and then ends at its start, in 0.01 s and without a
# word, on a busy machine; a test that fails so is run once more, and a
# failure of the program fails both runs.
WINE_RETRY := --repeat until-pass:2
# A prefix of the tests' own, inside the build folder.
WINE_ENV = WINEPREFIX=$(WINDOWS_ABS_DIR)/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

windows-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"

windows-test-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_TEST_PACKAGES)"

windows: windows-deps
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target zuplan

# Unit tests cross-built and run under Wine; then the end-to-end and terminal
# tests, Linux programs that run zuplan.exe under Wine. The Wine server is
# kept up while they run and stopped when they end, however they end; the
# prefix's own processes start first, so that they hold no test's output.
test-windows: windows windows-test-deps
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	cmake -S . -B $(WINDOWS_DIR)/host -DCMAKE_BUILD_TYPE=Release \
	  -DZUPLAN_WINDOWS_EXE=$(WINDOWS_ABS_DIR)/zuplan.exe \
	  -DZUPLAN_WINE_PREFIX=$(WINDOWS_ABS_DIR)/wine-prefix
	cmake --build $(WINDOWS_DIR)/host -j $(JOBS) --target zuplan windows_e2e_tests windows_tty_tests
	@export $(WINE_ENV); \
	trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; true' EXIT; \
	wineserver -p && \
	wine cmd /c exit </dev/null >/dev/null 2>&1; \
	(cd $(WINDOWS_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) $(WINE_RETRY)) && \
	(cd $(WINDOWS_DIR)/host && ctest -R '^windows\.' --output-on-failure --no-tests=error -j $(JOBS) $(WINE_RETRY))

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(LINT_DIR) $(LINT_WINDOWS_DIR)
