# Cross-compiling for Windows with mingw-w64 (Debian's compilers with posix threads).
# Set PIXELATE_MINGW_TRIPLET first, as mingw-i686.cmake and mingw-x86_64.cmake do.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PIXELATE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIXELATE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PIXELATE_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PIXELATE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages also outside the target's root: a prefix given in CMAKE_PREFIX_PATH (an
# unzipped release archive, say) is searched as it is, not under the root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# In pixelate's own tree the test programs run under Wine; the release archives carry
# these files without the script.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
endif()
