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

# Fuzzes every reader of outside bytes (fuzz/), each for its share of FUZZ_SECONDS, starting from
# the seeds its replay driver writes (not part of `make test`). Findings land in build/fuzz/findings.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 600
fuzz: deps
	@[ -f $(FUZZ_DIR)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target dravik_fuzz_all
	@targets="$$(cat $(FUZZ_DIR)/fuzz/targets.txt)"; \
	share=$$(( $(FUZZ_SECONDS) / $$(echo $$targets | wc -w) )); [ $$share -gt 0 ] || share=1; \
	mkdir -p $(FUZZ_DIR)/findings; status=0; \
	for t in $$targets; do \
	  corpus=$(FUZZ_DIR)/corpus/$$t; mkdir -p $$corpus; \
	  $(FUZZ_DIR)/fuzz/$${t}_replay --write-seeds $$corpus || exit 1; \
	  case $$t in zyp*) $(FUZZ_DIR)/tools/make-sample $$corpus/sample.zyp >/dev/null || exit 1;; esac; \
	  echo "== $$t: $$share s"; \
	  $(FUZZ_DIR)/fuzz/$${t}_fuzz -max_total_time=$$share -timeout=20 -rss_limit_mb=4096 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$t- $$corpus || status=1; \
	done; exit $$status

clean:
	rm -rf build samples
