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

# Warnings fail this build. It is configured every time, so that a build directory made by hand
# gets the preset's variables too. The window's tests run offscreen; the one end-to-end test starts
# its own X display (xvfb-run -a).
test: deps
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
	$(BENCH_DIR)/bench/dxt_bench
	$(BENCH_DIR)/bench/model_bench
	$(BENCH_DIR)/bench/scene_build_bench

# Fuzzes every reader of outside bytes (fuzz/), each for its share of FUZZ_SECONDS, starting from
# the seeds its replay driver writes (not part of `make test`). Findings land in build/fuzz/findings.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 600
fuzz: deps
	@[ -f $(FUZZ_DIR)/CMakeCache.txt ] || cmake --preset fuzz -G "$(GENERATOR)"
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
