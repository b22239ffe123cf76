# Builds examples/minimal-host the way a host author would and runs it.
#   WAY=build-tree   find_package(pixelate) from the build tree (pixelate_DIR)
#   WAY=installed    cmake --install into WORK/prefix, then find_package from there
#   WAY=pkg-config   cmake --install into WORK/prefix, then one compiler call with pkg-config (Linux)
# Usage: cmake -DWAY= -DEXAMPLE= -DWORK= -DPIXELATE_BINARY_DIR= -DGENERATOR= -DBUILD_TYPE= -DC_COMPILER=
#        [-DTOOLCHAIN=] -DC_FLAGS= -DLINK_FLAGS= -DEXE_SUFFIX= [-DEMULATOR=] -P build_minimal_host.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
if(NOT WAY STREQUAL "build-tree")
    run(${CMAKE_COMMAND} --install ${PIXELATE_BINARY_DIR} --prefix ${prefix})
endif()

if(WAY STREQUAL "installed")
    # Beside the library: the examples, the docs with their pictures, the README.
    set(docs ${prefix})
    if(EXISTS ${prefix}/share/doc/pixelate)
        set(docs ${prefix}/share/doc/pixelate)
        # On Linux, beside the library: the stand-in's headers and the toolchain files.
        foreach(file include/pixelate/win32/windows.h include/pixelate/win32/pixelate_win32.h
                lib/pkgconfig/pixelate.pc share/pixelate/cmake/mingw-i686.cmake share/pixelate/cmake/mingw-x86_64.cmake)
            if(NOT EXISTS ${prefix}/${file})
                message(FATAL_ERROR "not installed: ${prefix}/${file}")
            endif()
        endforeach()
    endif()
    foreach(file README.md LICENSE CHANGELOG.md docs/host-guide.md docs/images/draw-16-1.png examples/minimal-host/main.c
            examples/minimal-host/CMakeLists.txt examples/window-host/main.c examples/sdl-host/frame.c)
        if(NOT EXISTS ${docs}/${file})
            message(FATAL_ERROR "not installed: ${docs}/${file}")
        endif()
    endforeach()
    # The installed preview finds the installed library.
    if(EXISTS ${prefix}/bin/pixelate-preview${EXE_SUFFIX})
        file(MAKE_DIRECTORY ${WORK}/preview)
        execute_process(COMMAND ${EMULATOR} ${prefix}/bin/pixelate-preview${EXE_SUFFIX} --size 32x24 draw/2,1
            WORKING_DIRECTORY ${WORK}/preview RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/preview/preview-sheet.png)
            message(FATAL_ERROR "the installed pixelate-preview failed (${status})")
        endif()
    endif()
endif()

if(WAY STREQUAL "pkg-config")
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
    execute_process(COMMAND pkg-config --cflags --libs pixelate OUTPUT_VARIABLE package_flags
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND pkg-config --variable=libdir pixelate OUTPUT_VARIABLE libdir
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(package_flags UNIX_COMMAND "${package_flags}")
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINK_FLAGS}")
    set(program ${WORK}/minimal-host)
    # -rdynamic exports the callbacks; the rpath finds the library in the prefix.
    run(${C_COMPILER} ${c_flags} ${EXAMPLE}/main.c -o ${program} -rdynamic ${package_flags} -Wl,-rpath,${libdir})
else()
    if(WAY STREQUAL "build-tree")
        set(find -Dpixelate_DIR=${PIXELATE_BINARY_DIR})
    else()
        set(find -DCMAKE_PREFIX_PATH=${prefix})
    endif()
    if(TOOLCHAIN)
        list(APPEND find -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
    else()
        list(APPEND find -DCMAKE_C_COMPILER=${C_COMPILER})
    endif()
    run(${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
        ${find} "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
    run(${CMAKE_COMMAND} --build ${WORK}/build)
    set(program ${WORK}/build/minimal-host${EXE_SUFFIX})
endif()

# The default command, draw/8,1: eight frames, from 8-pixel blocks to the picture as painted.
execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE status OUTPUT_VARIABLE output)
message(STATUS "${output}")
if(NOT status EQUAL 0 OR NOT output MATCHES "frame 1: first block 8 pixels wide"
        OR NOT output MATCHES "minimal-host: 8 frames; the first changed [1-9][0-9]* of 3072 pixels, the last 0\r?\n")
    message(FATAL_ERROR "minimal-host (${status}) did not show draw/8,1")
endif()
