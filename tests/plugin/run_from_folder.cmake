# Runs a host copied, with the plug-in, into a folder of its own, with the arguments ARGS:
# the host must find the plug-in, and the plug-in the host's callbacks, whatever the
# program's path holds.
#   FOLDER=<name>  a folder of that name (characters outside the ANSI code page, say);
#   LENGTH=<n>     a folder named so that the program's path is exactly n characters.
# 256 is one more than a 256-byte path buffer holds with its terminator, yet short enough
# for the Windows loader (Wine's 64-bit loader starts no program from a path past MAX_PATH).
# Usage: cmake -DFILES=<host;plugin...> -DHOST=<name> -DWORK=<dir> (-DFOLDER=<name> | -DLENGTH=<n>)
#              [-DARGS=<arg;...>] [-DEMULATOR=<cmd>] -P run_from_folder.cmake
if(DEFINED LENGTH)
    string(LENGTH "${WORK}/x/${HOST}" base)
    math(EXPR pad "${LENGTH} - ${base} + 1")
    if(pad LESS 1 OR pad GREATER 255)
        message(FATAL_ERROR "cannot make a ${LENGTH}-character path under ${WORK}")
    endif()
    string(REPEAT "x" ${pad} FOLDER)
endif()
set(dir "${WORK}/${FOLDER}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${dir}")
foreach(file IN LISTS FILES)
    file(COPY "${file}" DESTINATION "${dir}" FOLLOW_SYMLINK_CHAIN)
endforeach()
execute_process(COMMAND ${EMULATOR} "${dir}/${HOST}" ${ARGS} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "host run from '${dir}' failed: ${status}")
endif()
