# Two commands do everything on a fresh machine:
#   make run   builds the engine (Release) and starts it on the console
#   make test  builds everything with warnings as errors and runs every test

JOBS ?= $(shell nproc)

.PHONY: run test build test-build clean

build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/kestrova

test-build:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_WERROR=ON
	cmake --build build/test -j $(JOBS)

test: test-build build
	cd build/test && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
