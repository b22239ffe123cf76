# The installed CMake package in every build configuration a host may pick (Debug,
# Release, RelWithDebInfo, MinSizeRel and none): with an MSVC-style toolchain
# (clang-msvc.cmake) it links pixelate.lib, with mingw-w64 libpixelate.dll.a. Each
# program is built through find_package alone, with the DLL beside it; the MSVC-style
# Release one is left at WORK/msvc/Release/msvc_host.exe for a run.
# Usage: cmake -DPIXELATE_BINARY_DIR= -DWORK= -DMSVC_TARGET=<clang target> -DSYSTEM_LIBS=
#        -DMINGW_TOOLCHAIN=<toolchain file> -DEXAMPLE=<examples/minimal-host> -P package_configurations.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${PIXELATE_BINARY_DIR} --prefix ${prefix})

set(configurations Debug Release RelWithDebInfo MinSizeRel)
foreach(way msvc mingw)
    if(way STREQUAL "msvc")
        set(source ${CMAKE_CURRENT_LIST_DIR}/msvc-host)
        set(program msvc_host.exe)
        set(toolchain -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake
            -DPIXELATE_MSVC_TARGET=${MSVC_TARGET} -DPIXELATE_SYSTEM_LIBS=${SYSTEM_LIBS})
        set(library "${prefix}/lib/pixelate.lib")
        set(other "libpixelate.dll.a")
    else()
        set(source ${EXAMPLE})
        set(program minimal-host.exe)
        set(toolchain -DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN})
        set(library "${prefix}/lib/libpixelate.dll.a")
        set(other "pixelate.lib")
    endif()
    # The four named configurations in one multi-configuration build, then none at all.
    # (Not through run(): its arguments would split the list of configurations.)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK}/${way} -G "Ninja Multi-Config" ${toolchain}
        "-DCMAKE_CONFIGURATION_TYPES=${configurations}" -DCMAKE_PREFIX_PATH=${prefix} COMMAND_ERROR_IS_FATAL ANY)
    run(${CMAKE_COMMAND} -S ${source} -B ${WORK}/${way}-none -G Ninja ${toolchain} -DCMAKE_BUILD_TYPE=
        -DCMAKE_PREFIX_PATH=${prefix})
    foreach(configuration IN LISTS configurations ITEMS none)
        if(configuration STREQUAL "none")
            set(build ${WORK}/${way}-none)
            set(rules ${build}/build.ninja)
            set(folder ${build})
            run(${CMAKE_COMMAND} --build ${build})
        else()
            set(build ${WORK}/${way})
            set(rules ${build}/CMakeFiles/impl-${configuration}.ninja)
            set(folder ${build}/${configuration})
            run(${CMAKE_COMMAND} --build ${build} --config ${configuration})
        endif()
        file(READ ${rules} text)
        string(FIND "${text}" "${library}" linked)
        string(FIND "${text}" "${other}" wrong)
        if(linked EQUAL -1 OR NOT wrong EQUAL -1)
            message(FATAL_ERROR "${way}, ${configuration}: the program does not link ${library} alone")
        endif()
        if(NOT EXISTS ${folder}/${program} OR NOT EXISTS ${folder}/pixelate.dll)
            message(FATAL_ERROR "${way}, ${configuration}: no ${program} with pixelate.dll beside it in ${folder}")
        endif()
        message(STATUS "${way}, ${configuration}: ${folder}/${program} links ${library}")
    endforeach()
endforeach()
