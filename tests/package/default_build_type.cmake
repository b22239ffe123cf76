# Configures pixelate with no build type, as the guide's "same options without the
# preset" do, and checks that the library compiles with the Release flags.
# Usage: cmake -DSOURCE= -DWORK= -DGENERATOR= -P default_build_type.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=
    -DPIXELATE_BUILD_TESTS=OFF -DPIXELATE_BUILD_PREVIEW=OFF -DPIXELATE_BUILD_EXAMPLES=OFF
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${WORK}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
    message(FATAL_ERROR "no build type gave ${build_type}")
endif()
file(READ ${WORK}/compile_commands.json commands)
string(REGEX MATCH "\"command\": \"[^\"]*src/plugin/entry_points.cpp\"" entry_points "${commands}")
if(NOT entry_points MATCHES " -O3 -DNDEBUG ")
    message(FATAL_ERROR "the library does not build with the Release flags: ${entry_points}")
endif()
