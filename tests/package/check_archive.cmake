# Makes the release archive with cpack and checks that it holds exactly the files a
# host author gets: the DLL, its import library, the .def, the header, the CMake
# package, the README, the licence and the docs. Lists the contents.
# Usage: cmake -DPIXELATE_BINARY_DIR= -DPIXELATE_SOURCE_DIR= -DWORK= -DNAME=<archive name> -DBUILD_TYPE= -P check_archive.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${PIXELATE_BINARY_DIR}/CPackConfig.cmake -B ${WORK}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(archive ${WORK}/${NAME}.zip)
if(NOT EXISTS ${archive})
    message(FATAL_ERROR "cpack made no ${archive}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")  # directories
list(SORT entries)

string(TOLOWER "${BUILD_TYPE}" config)
if(config STREQUAL "")
    set(config noconfig)
endif()
set(expected
    README.md LICENSE
    bin/pixelate.dll
    include/pixelate.h
    lib/libpixelate.dll.a lib/pixelate.def
    lib/cmake/pixelate/pixelateConfig.cmake lib/cmake/pixelate/pixelateConfigVersion.cmake
    lib/cmake/pixelate/pixelateTargets.cmake lib/cmake/pixelate/pixelateTargets-${config}.cmake)
file(GLOB docs RELATIVE ${PIXELATE_SOURCE_DIR} ${PIXELATE_SOURCE_DIR}/docs/*.md)
list(APPEND expected ${docs})
# The browser playground comes along once scripts/playground has built it.
if(EXISTS ${PIXELATE_SOURCE_DIR}/build/wasm/pixelate-playground.html)
    list(APPEND expected pixelate-playground.html)
endif()
list(TRANSFORM expected PREPEND ${NAME}/)
list(SORT expected)

list(JOIN entries "\n  " shown)
message(STATUS "${NAME}.zip:\n  ${shown}")
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "expected:\n  ${expected}")
endif()
