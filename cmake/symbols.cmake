# The DLL's symbols in a file of their own, pixelate.dll.debug, which the DLL names in
# its .gnu_debuglink section: the release archives carry the DLL stripped with its
# symbols beside it, so a crash address inside it can be read (the host guide shows
# how). mingw-w64's GCC writes DWARF and its linker writes no PDB, so this is the form
# the toolchain here makes; gdb and addr2line follow the link.
if(WIN32 AND CMAKE_OBJCOPY)
    set(PIXELATE_SYMBOLS $<TARGET_FILE:pixelate>.debug)
    add_custom_command(TARGET pixelate POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:pixelate> ${PIXELATE_SYMBOLS}
        COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${PIXELATE_SYMBOLS} $<TARGET_FILE:pixelate>
        COMMENT "Writing the DLL's symbols to pixelate.dll.debug")
endif()
