#!/usr/bin/env bash
# Fetches Yoga's C++ sources from the npm registry at a pinned version and checks the tarball
# against its pinned integrity hash before unpacking anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=1.9.3
integrity='sha512-DFN0q9IGk/MOkv5/YQurbjWaE2OAzWzM5nKnWFTiJoQEo/7OZ07wtOXuUbZlnSxbwqBhtGc4x2PD4KqBXoVvDg=='
dest="$root/.deps/yoga-layout-$version"
[ -f "$dest/sources/yoga/Yoga.cpp" ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
curl -sSfL --retry 3 -o "$tmp/yoga.tgz" "https://registry.npmjs.org/yoga-layout/-/yoga-layout-$version.tgz"
expected=$(printf '%s' "${integrity#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
actual=$(sha512sum "$tmp/yoga.tgz" | cut -d' ' -f1)
if [ "$actual" != "$expected" ]; then
  echo "yoga-layout $version: integrity mismatch ($actual)" >&2
  exit 1
fi
mkdir -p "$tmp/x" "$root/.deps"
tar -xzf "$tmp/yoga.tgz" -C "$tmp/x"
rm -rf "$dest"
mv "$tmp/x/package" "$dest"
