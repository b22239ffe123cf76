# An MSVC-style toolchain for the package tests: clang for the MSVC target, linking with
# lld-link, with no C runtime and the system's (mingw-w64's) import libraries: kernel32
# and gdi32 for msvc_host.c's calls, msvcrt for the memset an unoptimised build calls.
# Set PIXELATE_MSVC_TARGET (a clang target such as i686-pc-windows-msvc) and
# PIXELATE_SYSTEM_LIBS (the folder of libkernel32.a).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET ${PIXELATE_MSVC_TARGET})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIXELATE_MSVC_TARGET PIXELATE_SYSTEM_LIBS)
set(CMAKE_C_FLAGS_INIT "-ffreestanding -fno-builtin")
# mingw-w64's 32-bit objects carry no safe exception handler table: /safeseh:no.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib,/entry:entry,/subsystem:console,/safeseh:no")
set(CMAKE_C_STANDARD_LIBRARIES
    "${PIXELATE_SYSTEM_LIBS}/libkernel32.a ${PIXELATE_SYSTEM_LIBS}/libgdi32.a ${PIXELATE_SYSTEM_LIBS}/libmsvcrt.a"
    CACHE STRING "" FORCE)
