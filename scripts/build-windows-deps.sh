#!/usr/bin/env bash
# Builds the libraries of the Windows layer's cross build that Debian ships no mingw-w64 build of
# (ICU's common and data libraries, Brotli's decoder, libpng) from Debian's own source packages,
# and prints the path of the prefix that holds them (include/, lib/).
#
# The prefix is kept outside the clone, in <cache>/<key>: the cache is $BRENVO_WINDOWS_DEPS_CACHE,
# else ${XDG_CACHE_HOME:-$HOME/.cache}/brenvo-mingw-deps; the key names the source packages'
# versions and a digest of the toolchain and of this script. A later run on the same machine
# finds it and builds nothing. It is built in a
# temporary folder beside it and renamed into place only when whole; concurrent runs wait for
# each other on a lock.
#
# The sources come by package name and version through apt-get source, from the deb-src form of
# the machine's own Debian suite, with a private sources list and private state and cache
# folders (the machine's apt set-up is not touched). apt checks each file against the signed
# Sources index; each .dsc is then checked against the digest written below, and every file
# against the .dsc. Any source that cannot be had, or does not match, stops the run with a reason.
#
# ICU's build-time tools come from Debian's icu-devtools of the same upstream version, so ICU is
# not built for the build machine first. Needs what scripts/install-deps.sh installs.
set -euo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
root="$(cd "$(dirname "$script")/.." && pwd)"
toolchain_file="$root/cmake/mingw-w64-x86_64.cmake"
jobs="${BRENVO_JOBS:-2}"
host=x86_64-w64-mingw32

# Source package, version, SHA-256 of its .dsc. A Debian point release that replaces a version
# removes the old one from the archive: then the fetch fails, and the new version and its .dsc
# digest go here (and ICU's must stay the upstream version of the installed icu-devtools).
sources=(
  "icu 72.1-3+deb12u1 8fd50a21664422b2dd5df4e20175dce3396c89a3a85363db26dd4529bba62a92"
  "brotli 1.0.9-2 8c4c86748ec9770e08b60233d658593650444b04a452dc5b607ed5b5537b683e"
  "libpng1.6 1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
)
icu_version=72.1

say() { echo "windows-deps: $*" >&2; }
die() { say "$*"; exit 1; }

for tool in "$host-gcc-posix" "$host-g++-posix" "$host-ar" cmake make apt-get dpkg-source sha256sum flock; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh)"
done
[ -f "/usr/$host/lib/libz.a" ] || die "mingw-w64's zlib is missing: libz-mingw-w64-dev (scripts/install-deps.sh)"
devtools="$(dpkg-query -W -f='${Version}' icu-devtools 2>/dev/null || true)"
[ -n "$devtools" ] || die "icu-devtools is missing (scripts/install-deps.sh)"
[ "${devtools%%-*}" = "$icu_version" ] ||
  die "icu-devtools $devtools is not ICU $icu_version: the build tools must match the ICU source"

package_version() { dpkg-query -W -f='${Package} ${Version}\n' "$@" 2>/dev/null || true; }

# The key: the packages' versions in words, and a digest of everything else the result depends on.
names=""
for entry in "${sources[@]}"; do
  read -r name version _ <<<"$entry"
  names+="${names:+_}$name-$version"
done
digest="$(
  {
    printf '%s\n' "${sources[@]}"
    "$host-gcc-posix" --version | head -n 1
    package_version gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
      binutils-mingw-w64-x86-64 libz-mingw-w64-dev icu-devtools
    cat "$toolchain_file" "$script"
  } | sha256sum | cut -c1-16
)"
key="${names}_$digest"
[ -n "${BRENVO_WINDOWS_DEPS_CACHE:-}${XDG_CACHE_HOME:-}${HOME:-}" ] ||
  die "no cache folder: set BRENVO_WINDOWS_DEPS_CACHE, XDG_CACHE_HOME or HOME"
cache="${BRENVO_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/brenvo-mingw-deps}"
prefix="$cache/$key"

mkdir -p "$cache"
exec 9>"$cache/$key.lock"
flock 9
if [ -f "$prefix/built-from.txt" ]; then
  echo "$prefix"
  exit 0
fi

# What a stopped run left behind (the lock is held, so no run is building there now).
rm -rf "$cache/$key".building.*
started=$SECONDS
work="$(mktemp -d "$cache/$key.building.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 143' TERM INT
logs="$work/logs"
mkdir -p "$logs" "$work/src" "$work/prefix/include" "$work/prefix/lib"

# Runs a step with its output in logs/<name>.log and its time in logs/times; on failure shows the
# log's end.
step() {
  local name="$1" from=$SECONDS
  shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    say "$name failed; the end of its log:"
    tail -n 40 "$logs/$name.log" >&2
    return 1
  fi
  echo "$name $((SECONDS - from)) s" >>"$logs/times"
}

# --- fetch ---------------------------------------------------------------------------------------
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || die "/etc/os-release names no Debian suite (VERSION_CODENAME)"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || die "$keyring is missing (debian-archive-keyring)"
# The archive the machine's apt already uses for the suite itself (not its updates or security).
archive="${BRENVO_DEBIAN_ARCHIVE:-$(apt-get indextargets --format '$(REPO_URI)' "Release: $codename" \
  'Identifier: Packages' 2>/dev/null | head -n 1)}"
[ -n "$archive" ] || die "the machine's apt has no source for the suite $codename to take sources from"

apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src [signed-by=$keyring] $archive $codename main" >"$apt_dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Acquire::Languages=none" -o "APT::Get::List-Cleanup=false"
)
fetched="$work/fetched"
mkdir -p "$fetched"
# apt downloads as its own user where there is one: it must be able to write there.
if [ "$(id -u)" -eq 0 ] && getent passwd _apt >/dev/null; then
  chmod 755 "$work"
  chown _apt "$fetched"
fi
say "fetching ${names//_/, } (deb-src $archive $codename)"
step apt-update apt-get "${apt_options[@]}" update ||
  die "cannot read the deb-src index of $archive $codename: is the archive reachable?"
requests=()
for entry in "${sources[@]}"; do
  read -r name version _ <<<"$entry"
  requests+=("$name=$version")
done
(cd "$fetched" && step apt-source apt-get "${apt_options[@]}" source --download-only "${requests[@]}") ||
  die "cannot fetch ${requests[*]} from $archive $codename: a Debian point release may have replaced" \
    "one of these versions (then the new version and its .dsc digest go into $script)"

# The .dsc against the digest above, then every file it lists against the .dsc.
for entry in "${sources[@]}"; do
  read -r name version dsc_sha256 <<<"$entry"
  dsc="$fetched/${name}_${version#*:}.dsc"
  [ -f "$dsc" ] || die "apt-get source gave no $(basename "$dsc")"
  actual="$(sha256sum "$dsc" | cut -d' ' -f1)"
  [ "$actual" = "$dsc_sha256" ] || die "$(basename "$dsc") has SHA-256 $actual, expected $dsc_sha256"
  listed="$(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")"
  [ -n "$listed" ] || die "$(basename "$dsc") lists no SHA-256 checksums"
  while read -r sha256 _ file; do
    [ "$(sha256sum "$fetched/$file" 2>/dev/null | cut -d' ' -f1)" = "$sha256" ] ||
      die "$file does not match the SHA-256 its .dsc gives"
  done <<<"$listed"
  step "unpack-$name" dpkg-source -x "$dsc" "$work/src/$name" || die "cannot unpack $(basename "$dsc")"
done
say "fetched and checked in $((SECONDS - started)) s"

# --- build ---------------------------------------------------------------------------------------
out="$work/prefix"
cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release)
command -v ninja >/dev/null && cmake_cross+=(-G Ninja)

build_brotli() {
  local build="$work/build/brotli"
  step brotli-configure cmake -S "$work/src/brotli" -B "$build" "${cmake_cross[@]}" -DBROTLI_DISABLE_TESTS=ON &&
    step brotli-build cmake --build "$build" -j "$1" --target brotlicommon-static brotlidec-static &&
    cp "$build/libbrotlicommon-static.a" "$out/lib/libbrotlicommon.a" &&
    cp "$build/libbrotlidec-static.a" "$out/lib/libbrotlidec.a" &&
    cp -r "$work/src/brotli/c/include/brotli" "$out/include/"
}

# libpng by its own makefile for a static library with the prebuilt configuration header, against
# mingw-w64's zlib (libz-mingw-w64-dev).
build_libpng() {
  local source="$work/src/libpng1.6"
  step libpng-build make -C "$source" -f scripts/makefile.gcc -j "$1" libpng.a pnglibconf.h \
    CC="$host-gcc-posix" AR_RC="$host-ar rcs" RANLIB="$host-ranlib" ZLIBINC="/usr/$host/include" &&
    cp "$source/libpng.a" "$out/lib/libpng16.a" &&
    cp "$source/"{png.h,pngconf.h,pnglibconf.h} "$out/include/"
}

# ICU's cross build takes its tools from another ICU's build folder: here a folder that names
# Debian's icu-devtools programs in the two files ICU's build reads from there.
icu_tools="$work/icu-tools"
mkdir -p "$icu_tools/bin" "$icu_tools/config"
for program in /usr/bin/{genrb,gencnval,gencfu,genbrk,gendict,makeconv,pkgdata} \
  /usr/sbin/{genccode,gencmn,gennorm2,gensprep,icupkg}; do
  [ -x "$program" ] || die "$program is missing (icu-devtools)"
  ln -s "$program" "$icu_tools/bin/"
done
cat >"$icu_tools/config/icucross.mk" <<EOF
CROSS_ICU_VERSION=$icu_version
TOOLEXEEXT=
TOOLBINDIR=$icu_tools/bin
TOOLLIBDIR=/usr/lib
INVOKE=
PKGDATA_INVOKE=
EOF
: >"$icu_tools/config/icucross.inc"

# The common library and the data as static libraries; the data is the prebuilt archive of ICU's
# source (data/in), packed into a library by pkgdata. Nothing here uses i18n, io or the tools, so
# only the makefiles of the common library and the data are written (the others would double the
# configure's time; configure itself still writes the data rules, into folders made for them).
# Built at -O1: the tests need no fast code, and it compiles a fifth faster than -O2.
icu_build="$work/build/icu"
icu_makefiles=(icudefs.mk Makefile config/Makefile.inc config/icu.pc config/pkgdataMakefile
  data/pkgdataMakefile data/Makefile stubdata/Makefile common/Makefile)
configure_icu() {
  mkdir -p "$icu_build/lib" "$icu_build/bin" "$icu_build/data" "$icu_build/test/testdata"
  (cd "$icu_build" &&
    step icu-configure "$work/src/icu/source/configure" --no-create --host="$host" \
      --with-cross-build="$icu_tools" --prefix="$work/install/icu" --enable-static --disable-shared \
      --disable-tools --disable-tests --disable-samples --disable-extras --disable-layoutex \
      --disable-icuio --with-data-packaging=static \
      CC="$host-gcc-posix" CXX="$host-g++-posix" CFLAGS=-O1 CXXFLAGS=-O1 &&
    CONFIG_FILES="${icu_makefiles[*]}" CONFIG_HEADERS="" step icu-config-status ./config.status)
}
build_icu() {
  step icu-common make -C "$icu_build/common" -j "$jobs" &&
    step icu-data make -C "$icu_build/data" &&
    cp "$icu_build/lib/libsicuuc.a" "$out/lib/libicuuc.a" &&
    cp "$icu_build/lib/sicudt.a" "$out/lib/libicudata.a" &&
    cp -r "$work/src/icu/source/common/unicode" "$out/include/"
}

# ICU's configure uses one core for about as long as Brotli and libpng take to build on another.
say "building Brotli and libpng beside ICU's configure, then ICU ($jobs jobs)"
(build_brotli 1 && build_libpng 1) &
small_libraries=$!
configure_icu || { wait "$small_libraries" || true; die "ICU's configure failed"; }
wait "$small_libraries" || die "Brotli or libpng failed to build"
build_icu || die "ICU failed to build"

{
  echo "Built by scripts/build-windows-deps.sh for $host from Debian's source packages:"
  printf '  %s\n' "${sources[@]}"
  echo "with ICU's tools from icu-devtools $devtools and $("$host-gcc-posix" --version | head -n 1)."
} >"$out/built-from.txt"
rm -rf "$prefix"
mv -T "$out" "$prefix"
say "built in $((SECONDS - started)) s ($(paste -sd, "$logs/times" | sed 's/,/, /g')): $prefix"
echo "$prefix"
