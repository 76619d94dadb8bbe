# The two commands of the README. Both install what is missing first. Each build is configured by
# the preset of its name in CMakePresets.json, which holds its directory and its cache variables.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
# The build directories of the presets.
RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
SAMPLE := samples/demo.zyp

.PHONY: run test bench fuzz deps sample release clean

deps:
	@bash scripts/install-deps

release: deps
	@[ -f $(RELEASE_DIR)/CMakeCache.txt ] || cmake --preset release -G "$(GENERATOR)"
	cmake --build $(RELEASE_DIR) -j $(JOBS)

sample: release
	@mkdir -p samples
	$(RELEASE_DIR)/tools/make-sample $(SAMPLE)

run: sample
	$(RELEASE_DIR)/src/app/dravik $(SAMPLE)

# The sources' layout is checked first (scripts/check-format --fix lays them out). Warnings fail
# this build. It is configured every time, so that a build directory made by hand
# gets the preset's variables too. The window's tests run offscreen; the one end-to-end test starts
# its own X display (xvfb-run -a).
test: deps
	bash scripts/check-format
	cmake --preset test -G "$(GENERATOR)" >/dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --preset test -j $(JOBS)

bench: deps
	@[ -f $(BENCH_DIR)/CMakeCache.txt ] || cmake --preset bench -G "$(GENERATOR)"
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/zyp_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/app_open_bench
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" $(BENCH_DIR)/bench/mesh_draw_bench
	$(BENCH_DIR)/bench/walk_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x900x24" $(BENCH_DIR)/bench/tree_open_bench
	$(BENCH_DIR)/bench/bank_bench
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" $(BENCH_DIR)/bench/idle_bench
	SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x900x24" $(BENCH_DIR)/bench/startup_bench
	$(BENCH_DIR)/bench/dxt_bench
	$(BENCH_DIR)/bench/model_bench
	$(BENCH_DIR)/bench/scene_build_bench
	$(BENCH_DIR)/bench/geometry_damage_bench

# Fuzzes every reader of outside bytes (fuzz/), each for its share of FUZZ_SECONDS, with its own
# input size and time limit and the memory limit FUZZ_RSS_MB (not part of `make test`, which
# replays the seeds). Findings land in build/fuzz/findings, each target's log in build/fuzz/logs.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 1200
FUZZ_RSS_MB ?= 2048
fuzz: deps
	@[ -f $(FUZZ_DIR)/CMakeCache.txt ] || cmake --preset fuzz -G "$(GENERATOR)"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target dravik_fuzz_all
	sh fuzz/run_fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_RSS_MB)

clean:
	rm -rf build samples
