# Two release archives from one build tree, the DLL linked again between them a second
# later, are byte for byte the same: the DLL's time stamp, its PDB's GUID and the PDB
# follow the code and SOURCE_DATE_EPOCH, not the clock. (The compilers are deterministic
# for one source tree; the link and the packing are what read the clock.)
# Usage: cmake -DPIXELATE_BINARY_DIR= -DWORK= -DNAME=<archive name> -DDLL= -P reproducible_archive.cmake
cmake_minimum_required(VERSION 3.25)

set(ENV{SOURCE_DATE_EPOCH} 1700000000)
file(REMOVE_RECURSE ${WORK})
foreach(round 1 2)
    if(round EQUAL 2)
        execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.5)
        file(REMOVE ${DLL})
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${PIXELATE_BINARY_DIR} --target pixelate
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${PIXELATE_BINARY_DIR}/CPackConfig.cmake
        -B ${WORK}/${round} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/1/${NAME}.zip ${WORK}/2/${NAME}.zip
    RESULT_VARIABLE differ)
if(differ)
    foreach(round 1 2)
        file(ARCHIVE_EXTRACT INPUT ${WORK}/${round}/${NAME}.zip DESTINATION ${WORK}/${round}/contents)
    endforeach()
    execute_process(COMMAND diff -r ${WORK}/1/contents ${WORK}/2/contents)
    message(FATAL_ERROR "two archives of one build differ")
endif()
