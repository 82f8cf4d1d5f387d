#!/usr/bin/env bash
# Installs the Debian (bookworm) packages Velmora needs.
#   install-deps.sh build   - what building the plug-in needs
#   install-deps.sh test    - plus the tests, benchmarks, sanitizer and fuzzing toolchain
#   install-deps.sh windows - the Windows cross build (mingw-w64), Wine to test it, and what
#                             scripts/mingw-deps.sh needs to build the dependencies from source
set -euo pipefail

profile="${1:-build}"

packages=(
    g++ cmake ninja-build pkgconf ccache git
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev
    libxrender-dev libxinerama-dev libxcursor-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev
    fonts-dejavu-core fontconfig-config
)
if [[ "$profile" == "test" ]]; then
    # locales: the tests run the state and preset code under a comma-decimal locale.
    # fluidsynth, timidity and the two sampled-instrument sets render the tuner's recorded test notes.
    # parallel: the tool's test runs the README's GNU parallel examples.
    # lilv hosts the LV2 bundle in its test and lists it (lv2ls, lv2info); dpkg-dev computes the
    # .deb's dependencies, lintian checks it, man-db finds its manual pages, bash-completion runs its
    # completion in the check.
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev llvm locales parallel
               fluidsynth timidity freepats timgm6mb-soundfont
               liblilv-dev lilv-utils lintian dpkg-dev man-db bash-completion)
fi
if [[ "$profile" == "windows" ]]; then
    packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
               libz-mingw-w64-dev googletest dpkg-dev xz-utils
               wine wine64 fonts-wine xvfb xauth x11-apps imagemagick python3
               nsis)  # makensis builds the Windows installer
fi
test_locale="de_DE.UTF-8"

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [[ "$(id -u)" != "0" ]]; then
    sudo_cmd=(sudo)
fi

if (( ${#missing[@]} == 0 )); then
    echo "All required packages are installed."
else
    echo "Installing: ${missing[*]}"
    # Another apt may be running on the same machine: wait for its lock rather than fail.
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

# Generated once; locale -a lists it as de_DE.utf8.
if [[ "$profile" == "test" ]] && ! locale -a 2>/dev/null | grep -qix "${test_locale/UTF-8/utf8}"; then
    echo "Generating the $test_locale locale"
    "${sudo_cmd[@]}" sed -i "s/^# *\(${test_locale} UTF-8\)/\1/" /etc/locale.gen
    grep -qx "${test_locale} UTF-8" /etc/locale.gen || echo "${test_locale} UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
    "${sudo_cmd[@]}" locale-gen
fi
