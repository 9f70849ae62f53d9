# Two commands do everything on a fresh machine:
#   make run   builds the engine (Release) and starts it on the console
#   make test  builds everything with warnings as errors and runs every test
# and two follow the conventions of engine testers and packagers:
#   make EXE=PATH          builds the engine and writes its binary to PATH
#   make install PREFIX=P  installs kestrova and its manual page under P

JOBS ?= $(shell nproc)
EXE ?=
PREFIX ?= /usr/local

.PHONY: run test build test-build install clean

# The release build needs no test framework, so that a tester's machine with
# only a compiler and CMake can build the engine.
build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF
	cmake --build build/release -j $(JOBS)
ifneq ($(EXE),)
	cp build/release/kestrova "$(EXE)"
endif

run: build
	./build/release/kestrova

test-build:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_WERROR=ON
	cmake --build build/test -j $(JOBS)

test: test-build build
	cd build/test && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
