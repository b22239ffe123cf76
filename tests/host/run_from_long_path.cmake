# Runs a test host from a folder whose path does not fit the plug-in's 256-character
# buffer, so the plug-in must find the host's callbacks without loading a cut path.
# Usage: cmake -DFILES=<host;plugin...> -DHOST=<name> -DWORK=<dir> [-DEMULATOR=<cmd>] -P run_from_long_path.cmake
string(REPEAT "long-folder-name-" 8 part)
set(dir "${WORK}/${part}/${part}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${dir}")
foreach(file IN LISTS FILES)
    file(COPY "${file}" DESTINATION "${dir}" FOLLOW_SYMLINK_CHAIN)
endforeach()
string(LENGTH "${dir}/${HOST}" length)
if(length LESS 256)
    message(FATAL_ERROR "path too short for the test: ${length}")
endif()
execute_process(COMMAND ${EMULATOR} "${dir}/${HOST}" --gtest_filter=HostTest.FourOn640x480GivesFourByFourBlocks
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "host from a ${length}-character path failed: ${status}")
endif()
