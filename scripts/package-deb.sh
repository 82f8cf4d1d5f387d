#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb in build/packages (printed at the end),
# with dpkg-deb and without network:
#
#   /usr/lib/vst3/Velmora.vst3          the VST3 plug-in
#   /usr/lib/lv2/Velmora.lv2            the LV2 plug-in
#   /usr/bin/velmora                    the offline tool, with its manual page and bash completion
#   /usr/bin/velmora-standalone         the Standalone app, with a desktop entry, icon and manual
#   /usr/share/doc/velmora/copyright    in Debian's machine-readable format, with JUCE's and the
#                                       VST3 SDK's licence texts beside it
#
# The dependencies are computed by dpkg-shlibdeps. The manual page and the completion are made
# from the built tool (scripts/make-shell-docs.py). The package is reproducible: every file is
# dated at the last commit and owned by root. scripts/check-deb.sh checks it.
#
# Environment: VELMORA_LINUX_BUILD_DIR (default build/release; configured here when missing),
#              VELMORA_PACKAGE_DIR (default build/packages).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

linux_dir="${VELMORA_LINUX_BUILD_DIR:-$repo_root/build/release}"
package_dir="${VELMORA_PACKAGE_DIR:-$repo_root/build/packages}"
packaging="$repo_root/packaging/linux"
mkdir -p "$package_dir"

if [[ ! -f "$linux_dir/CMakeCache.txt" ]]; then
    cmake -S "$repo_root" -B "$linux_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF "${extra_cmake_args[@]}" >&2
fi
cmake --build "$linux_dir" --parallel "$jobs" --target Velmora_VST3 Velmora_LV2 Velmora_Standalone velmora >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_dir/CMakeCache.txt")"
[[ -n "$version" ]] || { echo "No project version in $linux_dir/CMakeCache.txt" >&2; exit 1; }
epoch="$(git -C "$repo_root" log -1 --format=%ct 2>/dev/null || echo 315532800)"
artefacts="$linux_dir/Velmora_artefacts/Release"
name="velmora_${version}_amd64"
root="$package_dir/deb-staging/$name"
rm -rf "$root"

install -d "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/share/applications" \
           "$root/usr/share/icons/hicolor/scalable/apps" "$root/usr/share/man/man1" \
           "$root/usr/share/bash-completion/completions" "$root/usr/share/doc/velmora" "$root/DEBIAN"

cp -R "$artefacts/VST3/Velmora.vst3" "$root/usr/lib/vst3/"
cp -R "$artefacts/LV2/Velmora.lv2" "$root/usr/lib/lv2/"
install -m 0755 "$linux_dir/bin/velmora" "$root/usr/bin/velmora"
install -m 0755 "$artefacts/Standalone/Velmora" "$root/usr/bin/velmora-standalone"
# The plug-ins are libraries a host loads, not programs.
find "$root/usr/lib" -type f -exec chmod 0644 {} +
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
      "$root/usr/bin/velmora" "$root/usr/bin/velmora-standalone" \
      "$root/usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so" \
      "$root/usr/lib/lv2/Velmora.lv2/libVelmora.so"

install -m 0644 "$packaging/velmora.desktop" "$root/usr/share/applications/velmora.desktop"
install -m 0644 "$packaging/velmora.svg" "$root/usr/share/icons/hicolor/scalable/apps/velmora.svg"

docs="$package_dir/deb-staging/shell-docs"
python3 "$repo_root/scripts/make-shell-docs.py" "$linux_dir/bin/velmora" "$docs"
install -m 0644 "$docs/velmora.bash" "$root/usr/share/bash-completion/completions/velmora"
sed "s/@VERSION@/$version/g" "$packaging/velmora-standalone.1" >"$docs/velmora-standalone.1"
for page in velmora.1 velmora-standalone.1; do
    gzip -9n <"$docs/$page" >"$root/usr/share/man/man1/$page.gz"
done

year="$(date -u -d "@$epoch" +%Y)"
sed "s/@YEAR@/$year/" "$packaging/copyright" >"$root/usr/share/doc/velmora/copyright"
juce="$(sed -n 's/^VELMORA_JUCE_DIR:PATH=//p' "$linux_dir/CMakeCache.txt")"
if [[ -n "$juce" ]]; then
    cp "$juce/LICENSE.md" "$root/usr/share/doc/velmora/JUCE.txt"
    modules="$juce/modules"
else
    cp /usr/share/doc/juce-modules-source/copyright "$root/usr/share/doc/velmora/JUCE.txt"
    modules=/usr/share/juce/modules
fi
vst3="$(find "$modules" -maxdepth 3 -type d -path '*/format_types/VST3_SDK' | head -n 1)"
{ cat "$vst3/LICENSE.txt"; echo; echo "base/ and public.sdk/:"; cat "$vst3/base/LICENSE.txt"; } \
    >"$root/usr/share/doc/velmora/VST3_SDK.txt"
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -u -R -d "@$epoch")/" "$packaging/changelog" \
    | gzip -9n >"$root/usr/share/doc/velmora/changelog.gz" # a native package: no Debian revision
chmod 0644 "$root/usr/share/doc/velmora/"*

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
shlibdeps="$package_dir/deb-staging/shlibdeps"
rm -rf "$shlibdeps"
mkdir -p "$shlibdeps/debian"
printf 'Source: velmora\n\nPackage: velmora\nArchitecture: amd64\n' >"$shlibdeps/debian/control"
depends="$(cd "$shlibdeps" && dpkg-shlibdeps -O \
    "$root/usr/bin/velmora" "$root/usr/bin/velmora-standalone" \
    "$root/usr/lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so" \
    "$root/usr/lib/lv2/Velmora.lv2/libVelmora.so" | sed -n 's/^shlibs:Depends=//p')"
[[ -n "$depends" ]] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
installed_size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$packaging/control" >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch --no-dereference -d "@$epoch" {} +
deb="$package_dir/$name.deb"
SOURCE_DATE_EPOCH="$epoch" dpkg-deb --root-owner-group -Zxz --build "$root" "$deb.partial" >&2
mv "$deb.partial" "$deb"
(cd "$package_dir" && sha256sum "$name.deb" >"$name.deb.sha256")
rm -rf "$package_dir/deb-staging"

echo "  $deb"
echo "    sha256 $(cut -d' ' -f1 "$deb.sha256")"
