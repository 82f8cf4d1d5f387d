# Compiler-wide settings: ccache, sanitizers and the warning set for our own code.

find_program(VELMORA_CCACHE ccache)
if(VELMORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${VELMORA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${VELMORA_CCACHE}")
endif()

if(VELMORA_SANITIZE)
    if(MSVC)
        add_compile_options(/fsanitize=address)
    else()
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                            -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    endif()
endif()

if(VELMORA_SANITIZE_THREAD)
    if(VELMORA_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Applied to our own targets only: JUCE's module sources are not ours to keep warning-free.
# CI turns warnings into errors; a plain build only reports them, so that a newer compiler's
# new warnings never stop a user's build.
option(VELMORA_WARNINGS_AS_ERRORS "Treat warnings in Velmora's own code as errors" OFF)
add_library(velmora_warnings INTERFACE)
if(MSVC)
    target_compile_options(velmora_warnings INTERFACE /W4 $<$<BOOL:${VELMORA_WARNINGS_AS_ERRORS}>:/WX>)
else()
    target_compile_options(velmora_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VELMORA_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
