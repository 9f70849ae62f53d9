# Two commands do everything on a fresh machine:
#   make run   builds the engine (Release) and starts it on the console
#   make test  builds everything with warnings as errors and runs every test
# and two follow the conventions of engine testers and packagers:
#   make EXE=PATH          builds the engine and writes its binary to PATH
#   make install PREFIX=P  installs kestrova and its manual page under P
# and two build what is published:
#   make windows           cross-builds build/windows/kestrova.exe with mingw-w64
#   make dist              packs build/dist/kestrova-VERSION-linux-x86_64.tar.gz
#                          and kestrova-VERSION-windows-x86_64.zip
# `make build PGO=1` (or `make run PGO=1`) builds it profile-guided instead,
# with g++ alone: an instrumented build is trained on tools/pgo/ and the
# Release build compiled from its profile. Measured side by side, that makes
# perft about a fifth faster but the search (the bench) a few percent slower,
# so the plain build is the default.
#   make wasm  builds the engine as a WebAssembly module into build/wasm/
#              (Debian's emscripten), run with node build/wasm/kestrova-node.js
#   make web   builds the module and the page to play it in the browser, and
#              serves the page on loopback (PORT=8000); make web-page only
#              builds it into build/web/, make web-test plays it in Chromium

# The cores to build with: nproc is GNU's; getconf answers on Linux and
# macOS, sysctl on the BSDs.
JOBS ?= $(shell nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
EXE ?=
PREFIX ?= /usr/local
PGO ?= 0
PORT ?= 8000
PROFILE_DIR := $(CURDIR)/build/pgo-profile

.PHONY: run test build test-build install windows dist clean wasm web web-page web-test

# The release build needs no test framework, so that a tester's machine with
# only a compiler and CMake can build the engine.
ifeq ($(PGO),0)
build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF -DKESTROVA_PGO=OFF
	cmake --build build/release -j $(JOBS)
else
# The instrumented tree trains the profile, the release tree is built from it.
build:
	cmake -S . -B build/pgo-train -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF -DKESTROVA_PGO=GENERATE \
		-DKESTROVA_PROFILE_DIR=$(PROFILE_DIR)
	cmake --build build/pgo-train -j $(JOBS) --target pgo-train
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF -DKESTROVA_PGO=USE \
		-DKESTROVA_PROFILE_DIR=$(PROFILE_DIR)
	cmake --build build/release -j $(JOBS)
endif
ifneq ($(EXE),)
	cp build/release/kestrova "$(EXE)"
endif

run: build
	@echo 'Type commands to Kestrova: "uci", then "position startpos" and "go movetime 2000"; "quit" ends it (all of them: man -l doc/kestrova.6).'
	./build/release/kestrova

test-build:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_WERROR=ON
	cmake --build build/test -j $(JOBS)

test: test-build build
	cd build/test && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install build/release --prefix "$(PREFIX)"

# A Windows program that stands alone (see cmake/mingw-w64-x86_64.cmake),
# built as the release build is, without the tests.
windows:
	cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
		-DKESTROVA_TESTS=OFF
	cmake --build build/windows -j $(JOBS)

# Each build packs its own archive; the version is the one CMake's project
# gives the program.
dist: build windows
	cmake -S . -B build/release -DKESTROVA_DIST_DIR=$(CURDIR)/build/dist
	cmake --build build/release --target dist
	cmake -S . -B build/windows -DKESTROVA_DIST_DIR=$(CURDIR)/build/dist
	cmake --build build/windows --target dist

# Debian's emscripten runs its JavaScript tools with node and finds their
# modules where Debian keeps them, which a node from elsewhere does not look.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

wasm:
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build/wasm -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF
	$(EMSCRIPTEN_ENV) cmake --build build/wasm -j $(JOBS)

# The page's libraries come from npm, as web/package-lock.json pins them.
web-page: wasm
	cd web && npm ci --no-audit --no-fund
	node web/build.mjs

web: web-page
	python3 web/serve.py --port $(PORT)

web-test: web-page
	cd web && npm test

clean:
	rm -rf build
