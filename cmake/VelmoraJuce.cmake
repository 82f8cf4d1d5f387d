# Finds JUCE and builds its modules once per configuration into static libraries that the
# plug-in, the tests, the benchmarks and the tools share.
#
# By default the system package is used (Debian: juce-modules-source). Set VELMORA_JUCE_DIR to a
# JUCE checkout (for example JUCE 8 on Windows) to build against that instead.

if(VELMORA_JUCE_DIR)
    add_subdirectory("${VELMORA_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(VELMORA_SYSTEM_JUCE OFF)
else()
    # The package's version check is exact, so ask for no version. Cross-compiling, the package
    # belongs to the build machine (see the toolchain file), outside the target's find root.
    if(CMAKE_CROSSCOMPILING)
        find_package(JUCE CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH PATHS ${VELMORA_BUILD_MACHINE_PACKAGES})
    else()
        find_package(JUCE CONFIG REQUIRED)
    endif()
    set(VELMORA_SYSTEM_JUCE ON)
endif()

message(STATUS "Velmora: building against JUCE from ${JUCE_MODULES_DIR}")

# Debian's JUCE drops the bundled FLAC sources and uses the system libFLAC, but its CMake
# package never links it.
if(VELMORA_SYSTEM_JUCE AND NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VELMORA_FLAC REQUIRED IMPORTED_TARGET flac)
endif()

# Cross-built for Windows with mingw-w64, Debian's JUCE still expects zlib, libpng, libjpeg and
# libFLAC from the system, which its CMake package only arranges on Linux. They come from the
# static cross-built dependencies (scripts/mingw-deps.sh, found through the toolchain file).
if(VELMORA_SYSTEM_JUCE AND MINGW)
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    # FLAC's own package config insists on Ogg, which this build leaves out.
    find_path(VELMORA_FLAC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)
    find_library(VELMORA_FLAC_LIBRARY FLAC REQUIRED)
    add_library(velmora_mingw_system_libraries INTERFACE)
    target_include_directories(velmora_mingw_system_libraries SYSTEM INTERFACE "${VELMORA_FLAC_INCLUDE_DIR}")
    # Without it FLAC's headers declare the functions as imported from a DLL.
    target_compile_definitions(velmora_mingw_system_libraries INTERFACE FLAC__NO_DLL)
    target_link_libraries(velmora_mingw_system_libraries INTERFACE
        PNG::PNG JPEG::JPEG "${VELMORA_FLAC_LIBRARY}" ZLIB::ZLIB)
endif()

set(VELMORA_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# velmora_add_juce_library(<name> [HOSTING])
# Compiles the JUCE modules into the static library <name> and re-exports to its consumers the
# definitions and include paths the modules give it. HOSTING builds the variant able to load
# VST3 plug-ins (used only by the test that hosts our own bundle).
function(velmora_add_juce_library name)
    cmake_parse_arguments(ARG "HOSTING" "" "" ${ARGN})

    add_library(${name} STATIC)
    target_link_libraries(${name} PRIVATE ${VELMORA_JUCE_MODULES} juce::juce_recommended_config_flags)

    set(hosting 0)
    if(ARG_HOSTING)
        set(hosting 1)
    endif()

    target_compile_definitions(${name}
        PUBLIC
            JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_USE_OGGVORBIS=0
            JUCE_USE_MP3AUDIOFORMAT=0
            JUCE_USE_FLAC=1
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            JUCE_PLUGINHOST_VST3=${hosting}
            JUCE_PLUGINHOST_LV2=0
            $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

    # Module availability flags and include paths come from the module targets, which are
    # linked privately so that their sources compile into this library only.
    target_compile_definitions(${name} INTERFACE
        $<FILTER:$<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>>,INCLUDE,^JUCE_MODULE_AVAILABLE_|^LINUX=>)
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>>)
    target_compile_features(${name} PUBLIC cxx_std_17)

    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)

    # JUCE's codecs shift negative sample values left, which C++17 leaves undefined and every
    # compiler implements as intended; keep the sanitizer's full checks for our own code only.
    if(VELMORA_SANITIZE AND NOT MSVC)
        target_compile_options(${name} PRIVATE -fno-sanitize=shift-base)
    endif()

    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    if(TARGET PkgConfig::VELMORA_FLAC)
        target_link_libraries(${name} PUBLIC PkgConfig::VELMORA_FLAC)
    endif()
    if(TARGET velmora_mingw_system_libraries)
        target_link_libraries(${name} PUBLIC velmora_mingw_system_libraries)
    endif()
endfunction()

velmora_add_juce_library(velmora_juce)

# The plug-in itself: the wrapper targets only add the factory entry point and link the core.
function(velmora_add_plugin)
    juce_add_plugin(Velmora
        COMPANY_NAME "${VELMORA_COMPANY_NAME}"
        PRODUCT_NAME "${VELMORA_PRODUCT_NAME}"
        VERSION ${PROJECT_VERSION}
        PLUGIN_MANUFACTURER_CODE Qrvn
        PLUGIN_CODE Vlmr
        FORMATS VST3 Standalone
        VST3_CATEGORIES Fx Tools
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE)

    target_sources(Velmora PRIVATE "${PROJECT_SOURCE_DIR}/source/processor/PluginEntry.cpp")
    target_link_libraries(Velmora PRIVATE velmora_core velmora_warnings)
endfunction()
