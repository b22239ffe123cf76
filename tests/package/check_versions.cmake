# The version a host can see, everywhere it can see it, is one: pixelate.h's macros (with
# PIXELATE_VERSION = major * 10000 + minor * 100 + patch), the library's own (the DLL's
# version resource; the .so's file name and soname), the CMake package's and the
# pkg-config file's version, and the newest release in CHANGELOG.md.
# Usage: cmake -DHEADER=<pixelate.h> -DLIBRARY=<the built library> -DWINDOWS=<ON|OFF> -DOBJDUMP=
#        -DPACKAGE=<pixelateConfigVersion.cmake> -DPC=<pixelate.pc> -DCHANGELOG= -P check_versions.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(READ ${HEADER} header)
foreach(part MAJOR MINOR PATCH)
    if(NOT header MATCHES "#define PIXELATE_VERSION_${part} ([0-9]+)\n")
        message(FATAL_ERROR "${HEADER}: no PIXELATE_VERSION_${part}")
    endif()
    set(${part} ${CMAKE_MATCH_1})
endforeach()
set(version ${MAJOR}.${MINOR}.${PATCH})
if(NOT header MATCHES "#define PIXELATE_VERSION \\(([^\n]+)\\)\n")
    message(FATAL_ERROR "${HEADER}: no PIXELATE_VERSION")
endif()
set(expression ${CMAKE_MATCH_1})
foreach(part MAJOR MINOR PATCH)
    string(REPLACE "PIXELATE_VERSION_${part}" ${${part}} expression "${expression}")
endforeach()
math(EXPR number "${expression}")
math(EXPR expected "${MAJOR} * 10000 + ${MINOR} * 100 + ${PATCH}")
if(NOT number EQUAL expected)
    message(FATAL_ERROR "${HEADER}: PIXELATE_VERSION is ${number}, not ${expected} for ${version}")
endif()
message(STATUS "pixelate.h: ${version}, PIXELATE_VERSION ${number}")

if(WINDOWS)
    run(${CMAKE_COMMAND} -DLIBRARY=${LIBRARY} -DVERSION=${version}
        -P ${CMAKE_CURRENT_LIST_DIR}/check_version_resource.cmake)
else()
    get_filename_component(name ${LIBRARY} NAME)
    execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    if(NOT dump MATCHES "SONAME +([^\n]+)\n" OR NOT CMAKE_MATCH_1 STREQUAL "libpixelate.so.${MAJOR}"
            OR NOT name STREQUAL "libpixelate.so.${version}")
        message(FATAL_ERROR "${LIBRARY}: soname ${CMAKE_MATCH_1}, not libpixelate.so.${MAJOR} of ${version}")
    endif()
    message(STATUS "${name}: soname ${CMAKE_MATCH_1}")
endif()

include(${PACKAGE})
if(NOT PACKAGE_VERSION STREQUAL version)
    message(FATAL_ERROR "${PACKAGE}: version ${PACKAGE_VERSION}, not ${version}")
endif()
file(STRINGS ${PC} pc REGEX "^Version: ")
if(NOT pc STREQUAL "Version: ${version}")
    message(FATAL_ERROR "${PC}: ${pc}, not ${version}")
endif()
message(STATUS "CMake package and pkg-config file: ${version}")

# The newest release is the first heading with a number, under any "Unreleased" one.
file(STRINGS ${CHANGELOG} releases REGEX "^## \\[[0-9]")
list(GET releases 0 newest)
if(NOT newest MATCHES "^## \\[${MAJOR}\\.${MINOR}\\.${PATCH}\\] - [0-9]+-[0-9]+-[0-9]+$")
    message(FATAL_ERROR "${CHANGELOG}: the newest release is \"${newest}\", not ${version} with its date")
endif()
message(STATUS "CHANGELOG.md: ${newest}")
