# Shared compiler settings for the project's own targets.

if(TILTORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer: the network jobs' worker threads against the main loop (net tests),
# and the start-up's loader thread against the loading screen (scripts/test.sh).
if(TILTORA_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# A libFuzzer build instruments every library for coverage, not only the fuzz targets,
# so the fuzzer can see which branches of the parsers an input reaches. Undefined
# behaviour ends the run like a crash: a report that carried on would be a finding
# nobody sees (the run exits 0 and keeps no crash file).
if(TILTORA_LIBFUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for code we write; third-party headers come in as system includes.
function(tiltora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(TILTORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The simulation and the math it stands on must give the same bits on every build:
# no fused multiply-add, no fast-math, no host-specific instruction selection.
function(tiltora_deterministic target)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# A static library for one subsystem folder: every .cpp beside the CMakeLists.
function(tiltora_library name)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        # A folder whose first module is still to come keeps its library name valid.
        set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        file(WRITE "${placeholder}" "// no sources yet\n")
        set(sources "${placeholder}")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    tiltora_warnings(${name})
    set_property(GLOBAL APPEND PROPERTY TILTORA_LIBRARIES ${name})
endfunction()
