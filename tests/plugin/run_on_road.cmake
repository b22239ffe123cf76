# Runs a test host with the scaler's road capped at ROAD and the plug-in asked to name the
# road it took (PIXELATE_SCALER_ROAD, PIXELATE_VERBOSE): passes where the host passes and
# every load of the plug-in named ROAD, from the plug-in's own line, not its internals.
# Where the CPU does not run ROAD (the line lists the roads it runs), the host still runs,
# on the narrower road the cap leaves, and the test is skipped.
# Usage: cmake -DPROGRAM=<host> -DROAD=<name> [-DARGS=<arg;...>] [-DEMULATOR=<cmd>] -P run_on_road.cmake
cmake_minimum_required(VERSION 3.25)
set(ENV{PIXELATE_SCALER_ROAD} "${ROAD}")
set(ENV{PIXELATE_VERBOSE} 1)
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGS} RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} with PIXELATE_SCALER_ROAD=${ROAD} failed: ${status}")
endif()

set(line_rule "pixelate: scaler road ([a-z0-9]+) \\(roads this CPU runs:([a-z0-9 ]*)\\)")
string(REGEX MATCHALL "${line_rule}" lines "${output}")
if(NOT lines)
    message(FATAL_ERROR "the plug-in named no road: it took no PIXELATE_VERBOSE")
endif()
foreach(line IN LISTS lines)
    string(REGEX MATCH "${line_rule}" line "${line}")
    set(taken "${CMAKE_MATCH_1}")
    string(REPLACE " " ";" runs "${CMAKE_MATCH_2}")
    if(NOT ROAD IN_LIST runs)
        message("skipped: this CPU runs no ${ROAD} road (it runs${CMAKE_MATCH_2})")
        return()
    endif()
    if(NOT taken STREQUAL ROAD)
        message(FATAL_ERROR "the plug-in took the ${taken} road, not ${ROAD}, which this CPU runs")
    endif()
endforeach()
