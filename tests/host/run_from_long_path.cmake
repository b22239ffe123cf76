# Runs a test host from a path of exactly 256 characters: one more than the plug-in's
# 256-byte buffer holds with its terminator, yet short enough for the Windows loader
# (Wine's 64-bit loader starts no program from a path past MAX_PATH). The plug-in
# must find the host's callbacks without loading the cut path.
# Usage: cmake -DFILES=<host;plugin...> -DHOST=<name> -DWORK=<dir> [-DEMULATOR=<cmd>] -P run_from_long_path.cmake
set(length 256)
string(LENGTH "${WORK}/x/${HOST}" base)
math(EXPR pad "${length} - ${base} + 1")
if(pad LESS 1 OR pad GREATER 255)
    message(FATAL_ERROR "cannot make a ${length}-character path under ${WORK}")
endif()
string(REPEAT "x" ${pad} folder)
set(dir "${WORK}/${folder}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${dir}")
foreach(file IN LISTS FILES)
    file(COPY "${file}" DESTINATION "${dir}" FOLLOW_SYMLINK_CHAIN)
endforeach()
execute_process(COMMAND ${EMULATOR} "${dir}/${HOST}" --gtest_filter=HostTest.FourOn640x480GivesFourByFourBlocks
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "host from a ${length}-character path failed: ${status}")
endif()
