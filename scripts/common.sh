# Shared settings for the build scripts (sourced, not run).
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# JUCE's core module uses __DATE__/__TIME__; these settings let ccache reuse objects across
# clean builds and checkouts in different folders.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo_root}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Debug info would otherwise tie cached objects to the build folder.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

jobs="${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Extra CMake arguments, e.g. VELMORA_CMAKE_ARGS="-DVELMORA_JUCE_DIR=/path/to/JUCE".
read -r -a extra_cmake_args <<< "${VELMORA_CMAKE_ARGS:-}"
