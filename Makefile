# Orvex Murra: one entry point. `make run` and `make test` install what is missing first.
SHELL := /bin/bash
include config/service.env
export SERVICE_BASE_URL

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup web native build run test bench lint format clean release install package test-packages \
	test-containers

all: build

setup:
	@./scripts/setup

# The browser build that murra-cloud serves talks to whatever origin it is loaded from
# (web/dist); the desktop build compiled into the shell talks to SERVICE_BASE_URL.
WEB_SERVICE_BASE_URL ?= same-origin
web: setup
	SERVICE_BASE_URL=$(WEB_SERVICE_BASE_URL) npm run --silent build
	npm run --silent build -- --outDir dist-desktop

native: setup web
	cmake -S . -B $(BUILD_DIR) -DSERVICE_BASE_URL=$(SERVICE_BASE_URL) -DMURRA_TEST_HOOKS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: native

run: build
	./scripts/run

test: build
	./scripts/test-all

# A signed release of VERSION (default: the project's) in dist/releases/VERSION/, built without
# test hooks: the per-user update package and its manifest (needs MURRA_RELEASE_KEY; NOTES
# become the release notes).
release:
	VERSION="$(VERSION)" RELEASE_NOTES="$(NOTES)" ./scripts/release

# Both programs below PREFIX, from the optimised build without test hooks (build-package/).
PREFIX ?= /usr/local
install: web
	./scripts/package install $(PREFIX)

# The Debian packages orvex-murra and murra-cloud in dist/ (CPack, test hooks off).
package: web
	./scripts/package deb

# The packages unpacked, checked (lintian, systemd-analyze) and started; not part of `make test`
# because it builds the whole product a second time.
test-packages: package
	npx vitest run --config tests/packages/vitest.config.ts

# The runner in a real podman container, set up by the app's runner commands and connected to
# the local cloud. Needs root; the first run installs podman, runc and debootstrap and makes the
# base image from Debian (about 10 minutes, 1 GB, kept for later runs). Not part of `make test`.
test-containers: build
	./scripts/test-containers

bench: build
	./scripts/bench

lint: setup
	./scripts/lint

format: setup
	git ls-files '*.cpp' '*.h' '*.hpp' '*.c' | xargs -r clang-format -i
	npx prettier --write . >/dev/null

clean:
	rm -rf $(BUILD_DIR) build-package web/dist web/dist-desktop web/dist-e2e
