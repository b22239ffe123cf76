# Builds tests/package/msvc_host.c the MSVC way: clang for the MSVC ABI, then lld-link
# against pixelate.lib (and the system's kernel32 and gdi32 import libraries), with no C
# runtime; pixelate.dll goes beside the program.
# Usage: cmake -DCLANG= -DLLD_LINK= -DTARGET=<clang target> -DIMPORT_LIBRARY=<pixelate.lib>
#        -DSYSTEM_LIBS=<folder of libkernel32.a, libgdi32.a> -DINCLUDE=<pixelate's include>
#        -DSOURCE=<msvc_host.c> -DDLL=<pixelate.dll> -DWORK= -P link_msvc_host.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${CLANG} --target=${TARGET} -ffreestanding -fno-builtin -O1 -Wall -Wextra -Werror -I${INCLUDE}
    -c ${SOURCE} -o ${WORK}/msvc_host.obj)
# The system libraries are mingw-w64's, whose 32-bit objects carry no safe exception
# handler table: /safeseh:no, or the link refuses them (pixelate.lib itself has one).
run(${LLD_LINK} /nologo /safeseh:no /entry:entry /subsystem:console /nodefaultlib /out:${WORK}/msvc_host.exe
    ${WORK}/msvc_host.obj ${IMPORT_LIBRARY} ${SYSTEM_LIBS}/libkernel32.a ${SYSTEM_LIBS}/libgdi32.a)
file(COPY ${DLL} DESTINATION ${WORK})
