# A thin front over CMake. See README.md.
PREFIX ?= /usr/local
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := $(BUILD)/release

.PHONY: all build demo test install uninstall package bench clean

all: build

build:
	@sh tools/deps.sh build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

demo: build
	@sh tools/demo.sh $(RELEASE)/quorl-bulletin $(BUILD)/demo

test:
	@sh tools/test.sh $(BUILD)

install: build
	@sh tools/install.sh $(RELEASE) $(PREFIX)

uninstall: build
	@sh tools/uninstall.sh $(RELEASE) $(PREFIX)

package: build
	@sh tools/deps.sh package
	cd $(RELEASE) && cpack -G DEB -B "$(CURDIR)/$(BUILD)"
	@ls $(BUILD)/*.deb

bench:
	@sh tools/deps.sh bench
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF -DQUORL_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/quorl_bench

clean:
	rm -rf $(BUILD)
