# make run    install what is missing, build, start Pestrel
# make configure  install what is missing, configure build/ (the dev preset), link compile_commands.json at the
#                 top to the tree's and turn on the format check before each commit (.githooks/pre-commit)
# make test   install what is missing, build, run the whole suite headless (and once more under ASan/UBSan)
# make bench  build optimised and print the benchmark figures
# make fuzz   fuzz every reader of outside input for FUZZ_SECONDS each (clang, libFuzzer, ASan/UBSan)
# make tidy   clang-tidy on every source of src/ (`make test` checks the changed ones)
# make format rewrite the C++ files with clang-format (`make test` checks them)
# make translations  refresh translations/*.ts from the texts of src/ (`make test` fails while one is out of date)
# make install    build and install into PREFIX (~/.local for a user, /usr/local as root)
# make uninstall  remove what the last `make install` wrote
# make deb        build a Debian package (pestrel_<version>_<arch>.deb in the build folder)
# make test-repeat [TESTS=regex] [LABELS=regex] [EXCLUDE=label regex] [N=10] [STRESS=1]
#                 run the chosen tests of the first tree N times each (default: every test that waits on time,
#                 windows or sound), STRESS=1 with both cores kept busy; stops at a test's first failure
#
# The CMake settings of each tree are the configure presets of CMakePresets.json (dev, sanitize, bench, fuzz); the
# folders below are where make puts them, and `-B` moves a preset's tree there.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
PREFIX     ?= $(shell [ "$$(id -u)" -eq 0 ] && echo /usr/local || echo $$HOME/.local)

.PHONY: deps configure build run test test-main test-asan test-repeat bench fuzz clean format tidy translations \
  install uninstall deb

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja:
	cmake --preset dev -B $(BUILD)

# The hook only in a checkout of its own: not in an unpacked copy, nor in one that lies inside another repository.
configure: deps $(BUILD)/build.ninja
	@ln -sfn $(BUILD)/compile_commands.json compile_commands.json
	@if [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$$(pwd -P)" ]; then \
	  git config core.hooksPath .githooks; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/Pestrel

# Only what is installed is built: the program, its library and the assets. The list of installed files and the
# prefix are kept apart from CMake's own manifest, which every `cmake --install` (the tests' too) rewrites.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target Pestrel pestrel_assets
	cmake --install $(BUILD) --prefix "$(PREFIX)"
	cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt
	echo "$(PREFIX)" > $(BUILD)/installed-prefix.txt

uninstall:
	cmake -DMANIFEST=$(BUILD)/installed-files.txt -DPREFIX="$$(cat $(BUILD)/installed-prefix.txt)" \
	  -P packaging/uninstall.cmake
	rm -f $(BUILD)/installed-files.txt $(BUILD)/installed-prefix.txt

deb: configure
	cmake --build $(BUILD) -j $(JOBS) --target Pestrel pestrel_assets
	cd $(BUILD) && cpack -G DEB

test: deps
	@start=$$(date +%s); \
	$(MAKE) --no-print-directory test-main && $(MAKE) --no-print-directory test-asan; rc=$$?; \
	echo "make test: $$(( $$(date +%s) - start )) s"; exit $$rc

test-main: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	bash scripts/test-env ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-repeat: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	JOBS=$(JOBS) bash scripts/test-repeat $(BUILD)

$(ASAN_BUILD)/build.ninja:
	cmake --preset sanitize -B $(ASAN_BUILD)

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	bash scripts/test-env ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE nosan

bench: deps
	cmake --preset bench -B $(BENCH_BUILD)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash scripts/run-bench $(BENCH_BUILD)

# Each target starts from its committed seeds (tests/fuzz/corpus/<target>) and keeps what it finds in the build tree.
FUZZ_TARGETS ?= fuzz_standard_codec fuzz_settings fuzz_history fuzz_duration_input fuzz_x11_properties \
  fuzz_desktop_entries fuzz_kwin_reports fuzz_gnome_answers
FUZZ_FLAGS ?= -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1

fuzz: deps
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) --target $(FUZZ_TARGETS) -j $(JOBS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  seeds=tests/fuzz/corpus/$$t; [ -d $$seeds ] || seeds=; \
	  echo "== $$t"; \
	  $(FUZZ_BUILD)/bin/$$t $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_BUILD)/$$t- \
	    $(FUZZ_BUILD)/corpus/$$t $$seeds; \
	done

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

translations: deps
	bash scripts/update-translations

tidy: build
	bash scripts/check-tidy $(BUILD) --all

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
	@if [ -L compile_commands.json ]; then rm compile_commands.json; fi
