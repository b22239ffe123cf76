# Makes the release archive with cpack and checks that it holds exactly the files a
# host author gets: the DLL (stripped) and its symbols for gdb and for Windows debuggers, its import libraries for mingw
# and MSVC, the .def, the header, the CMake package, the pkg-config file, the toolchain
# files, pixelate-preview.exe and window-host.exe (when built), the example hosts'
# sources, the archive's README, the licence, the changelog and the docs with their
# pictures. Lists the contents.
# Usage: cmake -DPIXELATE_BINARY_DIR= -DPIXELATE_SOURCE_DIR= -DWORK= -DNAME=<archive name> -DBUILD_TYPE=
#        -DPREVIEW=<ON if built> -DEXAMPLES=<ON if built> -DOBJDUMP= -P check_archive.cmake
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
if(NAME MATCHES "-win64$")
    set(toolchain cmake/mingw-x86_64.cmake)
else()
    set(toolchain cmake/mingw-i686.cmake)
endif()
set(expected
    README.md LICENSE CHANGELOG.md
    bin/pixelate.dll bin/pixelate.dll.debug bin/pixelate.pdb
    include/pixelate.h
    lib/libpixelate.dll.a lib/pixelate.lib lib/pixelate.def
    lib/cmake/pixelate/pixelateConfig.cmake lib/cmake/pixelate/pixelateConfigVersion.cmake
    lib/cmake/pixelate/pixelateTargets.cmake lib/cmake/pixelate/pixelateTargets-${config}.cmake
    lib/pkgconfig/pixelate.pc
    cmake/mingw.cmake ${toolchain})
if(PREVIEW)
    list(APPEND expected bin/pixelate-preview.exe)
endif()
if(EXAMPLES)
    list(APPEND expected bin/window-host.exe)
endif()
file(GLOB docs RELATIVE ${PIXELATE_SOURCE_DIR} ${PIXELATE_SOURCE_DIR}/docs/*.md ${PIXELATE_SOURCE_DIR}/docs/images/*
    ${PIXELATE_SOURCE_DIR}/examples/*/*)
list(APPEND expected ${docs})
# The browser playground comes along once scripts/playground has built it.
if(PREVIEW AND EXISTS ${PIXELATE_SOURCE_DIR}/build/wasm/pixelate-playground.html)
    list(APPEND expected pixelate-playground.html)
endif()
list(TRANSFORM expected PREPEND ${NAME}/)
list(SORT expected)

list(JOIN entries "\n  " shown)
message(STATUS "${NAME}.zip:\n  ${shown}")
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "expected:\n  ${expected}")
endif()

# The DLL is stripped, and names its symbols file, which holds the debug information.
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/contents
    PATTERNS ${NAME}/bin/pixelate.dll ${NAME}/bin/pixelate.dll.debug)
foreach(file pixelate.dll pixelate.dll.debug)
    execute_process(COMMAND ${OBJDUMP} -h ${WORK}/contents/${NAME}/bin/${file} OUTPUT_VARIABLE sections
        COMMAND_ERROR_IS_FATAL ANY)
    string(FIND "${sections}" ".debug_info" debug_info)
    string(FIND "${sections}" ".gnu_debuglink" debuglink)
    if(file STREQUAL "pixelate.dll" AND (NOT debug_info EQUAL -1 OR debuglink EQUAL -1))
        message(FATAL_ERROR "${NAME}.zip: bin/pixelate.dll is not stripped with a link to its symbols")
    elseif(file STREQUAL "pixelate.dll.debug" AND debug_info EQUAL -1)
        message(FATAL_ERROR "${NAME}.zip: bin/pixelate.dll.debug holds no debug information")
    endif()
endforeach()

# The README speaks of what the archive holds, not of the repository's scripts.
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/contents PATTERNS ${NAME}/README.md)
file(READ ${WORK}/contents/${NAME}/README.md readme)
if(readme MATCHES "scripts/" OR NOT readme MATCHES "pixelate-preview.exe")
    message(FATAL_ERROR "${NAME}.zip: README.md is not the archive's")
endif()
