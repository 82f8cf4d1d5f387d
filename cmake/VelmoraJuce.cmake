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

# The modules are compiled in two layers, each module once. The base layer is everything the offline
# tool and the GUI-free libraries use, with no windowing code; the plug-in layer adds the GUI and the
# plug-in framework (JUCE's AudioProcessor depends on juce_gui_extra) and links the base.
set(VELMORA_JUCE_BASE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_formats
    juce_graphics)
set(VELMORA_JUCE_PLUGIN_MODULES
    juce_gui_basics
    juce_gui_extra
    juce_audio_processors
    juce_audio_utils
    juce_audio_devices)

# velmora_juce_module_closure(<out> <modules...>)
# The modules with every module they depend on, as JUCE's module targets declare it.
function(velmora_juce_module_closure out)
    get_property(known GLOBAL PROPERTY _juce_module_names)
    set(result "")
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue module)
        string(REPLACE "juce::" "" module "${module}")
        if(module IN_LIST result OR NOT module IN_LIST known)
            continue()
        endif()
        list(APPEND result ${module})
        get_target_property(dependencies ${module} INTERFACE_LINK_LIBRARIES)
        if(dependencies)
            list(APPEND queue ${dependencies})
        endif()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# velmora_add_juce_library(<name> MODULES <modules...> [ABOVE <library>] [HOSTING] [FENCED])
# Compiles the modules (with the modules they depend on, less those ABOVE's library already holds)
# into the static library <name> and re-exports to its consumers the definitions and include paths
# the modules give it. HOSTING builds the variant able to load VST3 plug-ins (used only by the test
# that hosts our own bundle). FENCED offers consumers the headers of these modules alone.
function(velmora_add_juce_library name)
    cmake_parse_arguments(ARG "HOSTING;FENCED" "ABOVE" "MODULES" ${ARGN})

    velmora_juce_module_closure(modules ${ARG_MODULES})
    if(ARG_ABOVE)
        get_target_property(below ${ARG_ABOVE} VELMORA_JUCE_MODULES)
        list(REMOVE_ITEM modules ${below})
    endif()

    # The modules' sources and usage requirements without their links to other modules, so that
    # no module is compiled into two libraries.
    set(sources ${name}_module_sources)
    add_library(${sources} INTERFACE)
    get_property(known GLOBAL PROPERTY _juce_module_names)
    foreach(module IN LISTS modules)
        foreach(property INTERFACE_SOURCES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
                         INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES INTERFACE_LINK_DIRECTORIES)
            get_target_property(values ${module} ${property})
            if(values)
                set_property(TARGET ${sources} APPEND PROPERTY ${property} ${values})
            endif()
        endforeach()
        get_target_property(links ${module} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links)
            string(REPLACE "juce::" "" bare "${link}")
            if(link AND NOT bare IN_LIST known)
                target_link_libraries(${sources} INTERFACE ${link})
            endif()
        endforeach()
    endforeach()

    add_library(${name} STATIC)
    set_target_properties(${name} PROPERTIES VELMORA_JUCE_MODULES "${modules}")
    target_link_libraries(${name} PRIVATE ${sources} juce::juce_recommended_config_flags)
    if(ARG_ABOVE)
        target_link_libraries(${name} PUBLIC ${ARG_ABOVE})
    endif()

    set(hosting 0)
    if(ARG_HOSTING)
        set(hosting 1)
    endif()

    if(NOT ARG_ABOVE)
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
    endif()

    # Module availability flags come from the module targets, which are linked privately so that
    # their sources compile into this library only.
    target_compile_definitions(${name} INTERFACE
        $<FILTER:$<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>>,INCLUDE,^JUCE_MODULE_AVAILABLE_|^LINUX=>)
    if(ARG_FENCED)
        velmora_export_fenced_include_paths(${name} "${modules}")
    else()
        target_include_directories(${name} SYSTEM INTERFACE
            $<TARGET_GENEX_EVAL:${name},$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>>)
    endif()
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

    if(NOT ARG_ABOVE)
        if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
            target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        endif()
        if(TARGET PkgConfig::VELMORA_FLAC)
            target_link_libraries(${name} PUBLIC PkgConfig::VELMORA_FLAC)
        endif()
        if(TARGET velmora_mingw_system_libraries)
            target_link_libraries(${name} PUBLIC velmora_mingw_system_libraries)
        endif()
    endif()
endfunction()

# velmora_export_fenced_include_paths(<library> <modules>)
# Consumers of the library see only its own modules: the folder of JUCE's modules is offered
# through a folder of links to these modules alone, so that an include of another module's header
# does not compile in a library that does not link that module. Where links cannot be made (or
# with MSVC, whose "#pragma once" would take a header reached by two paths for two headers), the
# modules' own folder is exported instead.
function(velmora_export_fenced_include_paths name modules)
    set(fence "${CMAKE_BINARY_DIR}/juce-modules/${name}")
    set(fenced TRUE)
    if(MSVC)
        set(fenced FALSE)
    endif()
    set(paths "")
    foreach(module IN LISTS modules)
        get_target_property(module_root ${module} INTERFACE_JUCE_MODULE_PATH)
        get_target_property(module_paths ${module} INTERFACE_INCLUDE_DIRECTORIES)
        foreach(path IN LISTS module_paths)
            if(NOT path STREQUAL module_root)
                list(APPEND paths "${path}") # a module's own search path, inside its folder
            endif()
        endforeach()
        # A build folder configured before against another JUCE keeps its links: point them anew.
        set(link "${fence}/${module}")
        if(fenced AND IS_SYMLINK "${link}")
            file(READ_SYMLINK "${link}" target)
            if(NOT target STREQUAL "${module_root}/${module}")
                file(REMOVE "${link}")
            endif()
        endif()
        if(fenced AND NOT IS_SYMLINK "${link}")
            file(MAKE_DIRECTORY "${fence}")
            file(CREATE_LINK "${module_root}/${module}" "${link}" RESULT failed SYMBOLIC)
            if(failed)
                set(fenced FALSE)
            endif()
        endif()
        list(APPEND roots "${module_root}")
    endforeach()
    if(fenced)
        set_property(GLOBAL PROPERTY VELMORA_JUCE_INCLUDES_FENCED TRUE)
        list(PREPEND paths "${fence}")
    else()
        list(REMOVE_DUPLICATES roots)
        list(PREPEND paths ${roots})
    endif()
    target_include_directories(${name} SYSTEM INTERFACE ${paths})
endfunction()

velmora_add_juce_library(velmora_juce_base MODULES ${VELMORA_JUCE_BASE_MODULES} FENCED)
velmora_add_juce_library(velmora_juce_plugin MODULES ${VELMORA_JUCE_PLUGIN_MODULES} ABOVE velmora_juce_base)

# LV2 is a Linux host's format (Ardour, Carla, Qtractor); Windows hosts load the VST3.
set(VELMORA_PLUGIN_FORMATS VST3 Standalone)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND VELMORA_PLUGIN_FORMATS LV2)
endif()
# The LV2 identity hosts store in their sessions: it must never change. The maker has no web
# domain of its own, so it is a URN rather than an http address (JUCE warns once about that when
# configuring; LV2 accepts any URI).
set(VELMORA_LV2_URI "urn:quorvane:velmora")

# The plug-in itself: the wrapper targets only add the factory entry point and link the editor library.
function(velmora_add_plugin)
    juce_add_plugin(Velmora
        COMPANY_NAME "${VELMORA_COMPANY_NAME}"
        PRODUCT_NAME "${VELMORA_PRODUCT_NAME}"
        VERSION ${PROJECT_VERSION}
        PLUGIN_MANUFACTURER_CODE Qrvn
        PLUGIN_CODE Vlmr
        FORMATS ${VELMORA_PLUGIN_FORMATS}
        VST3_CATEGORIES Fx Tools
        LV2URI "${VELMORA_LV2_URI}"
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE)

    target_sources(Velmora PRIVATE "${PROJECT_SOURCE_DIR}/source/plugin/PluginEntry.cpp")
    # JUCE defines the URI only for the LV2 wrapper's own sources; Debian's JUCE warns in every
    # other plug-in source that misses it.
    if(LV2 IN_LIST VELMORA_PLUGIN_FORMATS)
        target_compile_definitions(Velmora PUBLIC JucePlugin_LV2URI="${VELMORA_LV2_URI}")
    endif()
    target_link_libraries(Velmora PRIVATE velmora_editor velmora_warnings)
endfunction()
