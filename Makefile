# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
SAMPLE := samples/demo.zyp

.PHONY: run test bench fuzz deps sample release clean

deps:
	@bash scripts/install-deps

release: deps
	@[ -f $(RELEASE_DIR)/CMakeCache.txt ] || cmake -S . -B $(RELEASE_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DDRAVIK_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

sample: release
	@mkdir -p samples
	$(RELEASE_DIR)/tools/make-sample $(SAMPLE)

run: sample
	$(RELEASE_DIR)/src/app/dravik $(SAMPLE)

# The window's tests run offscreen; the one end-to-end test starts its own X display (xvfb-run -a).
test: deps
	@[ -f $(TEST_DIR)/CMakeCache.txt ] || cmake -S . -B $(TEST_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DDRAVIK_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

bench: deps
	@[ -f $(BENCH_DIR)/CMakeCache.txt ] || cmake -S . -B $(BENCH_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/zyp_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/app_open_bench
	$(BENCH_DIR)/bench/walk_bench
	$(BENCH_DIR)/bench/dxt_bench

# Fuzzes the container reader and the schema walk for FUZZ_SECONDS (not part of `make test`).
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 600
fuzz: deps
	@[ -f $(FUZZ_DIR)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target zyp_fuzz make-sample
	@mkdir -p $(FUZZ_DIR)/corpus
	$(FUZZ_DIR)/tools/make-sample $(FUZZ_DIR)/corpus/sample.zyp >/dev/null
	$(FUZZ_DIR)/fuzz/zyp_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=20 -rss_limit_mb=4096 $(FUZZ_DIR)/corpus

clean:
	rm -rf build samples
