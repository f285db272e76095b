#!/usr/bin/env bash
# Builds the Debian package and the relocatable .tar.gz the way a distribution would: a clean
# build folder, the distribution's hardening flags, no tests; then checks the .deb with lintian.
#   tools/make_packages.sh [BUILD_FOLDER]      (default build-package/; packages in BUILD_FOLDER/packages)
set -euo pipefail
cd "$(dirname "$0")/.."
./deps/setup.sh
build=${1:-build-package}
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
# Build type None: the flags above decide the optimisation, as in a Debian package build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
      -DKESTOVAR_TESTS=OFF -DKESTOVAR_BENCH=OFF
cmake --build "$build" --target package
# The ranking server's package beside the game's.
cmake --build "$build" --target package_server
lintian --tag-display-limit 0 "$build"/packages/*.deb
ls -l "$build"/packages/*.deb "$build"/packages/*.tar.gz
