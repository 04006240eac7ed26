# A thin front over CMake. See README.md.
PREFIX ?= /usr/local
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# ARCH=arm64 or ARCH=armhf cross-builds for that Debian architecture;
# ARCH=win64 or ARCH=win32 for Windows.
ARCH   ?=
ifeq ($(ARCH),)
RELEASE   := $(BUILD)/release
TOOLCHAIN :=
else
RELEASE   := $(BUILD)/release-$(ARCH)
TOOLCHAIN := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$(ARCH).cmake
endif

.PHONY: all build demo test check cross-check install uninstall package bench clean

all: build

build:
	@sh tools/deps.sh build $(ARCH)
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF $(TOOLCHAIN)
	cmake --build $(RELEASE) -j $(JOBS)

demo: build
	@sh tools/demo.sh $(RELEASE)/quorl-bulletin $(BUILD)/demo

test:
	@sh tools/test.sh $(BUILD)

# Everyday work, in about a minute: the strict build and the whole suite.
check:
	@sh tools/deps.sh test
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	ctest --test-dir $(BUILD)/test -j $(JOBS) --output-on-failure

# The suite of an arm64 and an armhf build under qemu-user, and their
# outputs against the native build's.
cross-check:
	@sh tools/cross_check.sh $(BUILD) arm64 armhf

# Installs what `make build` built, building only when nothing is built:
# `sudo make install` then neither configures nor writes the build folder.
install:
	@[ -x $(RELEASE)/quorl-bulletin ] || $(MAKE) --no-print-directory build
	@sh tools/install.sh $(RELEASE) $(PREFIX)

uninstall:
	@[ -x $(RELEASE)/quorl-bulletin ] || $(MAKE) --no-print-directory build
	@sh tools/uninstall.sh $(RELEASE) $(PREFIX)

package: build
	@sh tools/deps.sh package $(ARCH)
ifneq ($(filter win64 win32,$(ARCH)),)
	@sh tools/package_windows.sh $(RELEASE) $(ARCH) $(BUILD)
else
	cd $(RELEASE) && cpack -G DEB -B "$(CURDIR)/$(BUILD)"
	@ls $(BUILD)/*.deb
endif

bench:
	@sh tools/deps.sh bench
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF -DQUORL_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/quorl_bench

clean:
	rm -rf $(BUILD)
