# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)
# cmake --build runs make under this make: keep its "Entering directory" lines out of the output.
MAKEFLAGS += --no-print-directory

.PHONY: deps build test play asan tsan release bench fuzz clean web web-test play-web

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j$(JOBS)

test: build
	@ctest --preset default -j$(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j$(JOBS)
	@ctest --preset asan -j$(JOBS)

# The tests whose programs run threads (the backend's pools, test servers), under ThreadSanitizer.
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j$(JOBS)
	@ctest --preset tsan -j$(JOBS)

# What a player gets: the game and the server optimised, without debug info, built warning-free.
release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j$(JOBS)

bench: build
	@scripts/run-benchmarks

# A short run of every fuzz target (FUZZ_SECONDS each); scripts/run-fuzzers 600 for a long one.
FUZZ_SECONDS ?= 20
fuzz: deps
	@scripts/run-fuzzers $(FUZZ_SECONDS)

play: build
	@./build/App/tessary $(ARGS)

# The browser build (build-web/web/); its libraries are built once into build-web/deps and kept.
web: deps
	@scripts/build-web-deps build-web/deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j$(JOBS)

# The engine's unit tests of the browser build, under node.
web-test: web
	@ctest --preset web

# The page from a local backend: prints the address to open and how to trust the development CA.
play-web: web build
	@scripts/play-web $(ARGS)

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz build-web
