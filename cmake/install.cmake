# What a host author installs: the header, the library, a CMake package
# (find_package(pixelate) -> pixelate::pixelate), a pkg-config file and the toolchain
# files for cross-building a Windows host with mingw-w64. On Linux the stand-in for the
# Windows calls comes along under names of its own (include/pixelate/win32/windows.h
# and pixelate_win32.h, libpixelate-win32.so), so it shadows nothing.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PIXELATE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pixelate)
# Windows archives keep the README and licence at the top; Linux files them as docs.
if(WIN32)
    set(PIXELATE_DOC_DIR .)
else()
    set(PIXELATE_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

if(WIN32)
    # strip writes the PE time stamp too (CMakeLists.txt); the archive's entry times
    # follow only a SOURCE_DATE_EPOCH given to cpack.
    install(CODE "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        set(ENV{SOURCE_DATE_EPOCH} ${PIXELATE_PE_TIME_STAMP})
        set(pixelate_unset_epoch ON)
    endif()")
endif()
install(TARGETS pixelate EXPORT pixelateTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/pixelate.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The DLL's symbols beside it (src/plugin/CMakeLists.txt makes them).
if(PIXELATE_SYMBOLS)
    install(FILES ${PIXELATE_SYMBOLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(PIXELATE_PDB)
    install(FILES ${PIXELATE_PDB} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(WIN32)
    # For MSVC users: the import library made from the export list at build time, and
    # the list itself for those who make their own.
    if(TARGET pixelate_msvc_import_library)
        install(FILES ${PIXELATE_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
        # The two import libraries side by side in the build tree as when installed: the
        # package config takes pixelate.lib from beside libpixelate.dll.a.
        get_filename_component(directory ${PIXELATE_MSVC_IMPORT_LIBRARY} DIRECTORY)
        set_target_properties(pixelate PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${directory})
    endif()
    install(FILES src/plugin/exports.def DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME pixelate.def)
else()
    set_target_properties(pixelate_win32 PROPERTIES EXPORT_NAME win32)
    # The installed library finds its stand-in beside itself.
    set_target_properties(pixelate PROPERTIES INSTALL_RPATH "\$ORIGIN")
    install(TARGETS pixelate_win32 EXPORT pixelateTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    # windows.h for the host's surfaces; pixelate_win32.h for the stand-in's live-object count.
    install(FILES compat/win32/include/windows.h compat/win32/include/pixelate_win32.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pixelate/win32)
endif()

# pkg-config: on Linux the stand-in's headers and library make the host's surface; with
# mingw-w64 the import library is all. Relocatable: the prefix is found from the .pc
# file's own place, so an unzipped archive works wherever it lies.
if(WIN32)
    set(PIXELATE_PC_CFLAGS "-I\${includedir}")
    set(PIXELATE_PC_LIBS "-L\${libdir} -lpixelate")
else()
    set(PIXELATE_PC_CFLAGS "-I\${includedir} -I\${includedir}/pixelate/win32")
    set(PIXELATE_PC_LIBS "-L\${libdir} -lpixelate -lpixelate-win32")
endif()
file(RELATIVE_PATH PIXELATE_PC_PREFIX
    ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PIXELATE_PC_PREFIX ${PIXELATE_PC_PREFIX})
configure_file(cmake/pixelate.pc.in ${PROJECT_BINARY_DIR}/pixelate.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pixelate.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The toolchain files of the host guide's cross build: at the top of a Windows archive
# the one for its own compilers, in a Linux install both.
if(WIN32)
    set(PIXELATE_TOOLCHAIN_DIR cmake)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(PIXELATE_TOOLCHAINS cmake/mingw-x86_64.cmake)
    else()
        set(PIXELATE_TOOLCHAINS cmake/mingw-i686.cmake)
    endif()
else()
    set(PIXELATE_TOOLCHAIN_DIR ${CMAKE_INSTALL_DATADIR}/pixelate/cmake)
    set(PIXELATE_TOOLCHAINS cmake/mingw-i686.cmake cmake/mingw-x86_64.cmake)
endif()
install(FILES cmake/mingw.cmake ${PIXELATE_TOOLCHAINS} DESTINATION ${PIXELATE_TOOLCHAIN_DIR})

install(EXPORT pixelateTargets NAMESPACE pixelate:: DESTINATION ${PIXELATE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pixelateConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES cmake/pixelateConfig.cmake ${PROJECT_BINARY_DIR}/pixelateConfigVersion.cmake
    DESTINATION ${PIXELATE_CMAKE_DIR})

# The same package from the build tree: pixelate_DIR=<build dir>.
export(EXPORT pixelateTargets NAMESPACE pixelate:: FILE ${PROJECT_BINARY_DIR}/pixelateTargets.cmake)
configure_file(cmake/pixelateConfig.cmake ${PROJECT_BINARY_DIR}/pixelateConfig.cmake COPYONLY)

# A README for what was installed (the repository's own talks about its scripts), the
# licence, the docs with their pictures and the example hosts to copy.
install(FILES cmake/installed-README.md DESTINATION ${PIXELATE_DOC_DIR} RENAME README.md)
install(FILES LICENSE CHANGELOG.md DESTINATION ${PIXELATE_DOC_DIR})
file(GLOB PIXELATE_DOCS CONFIGURE_DEPENDS docs/*.md)
install(FILES ${PIXELATE_DOCS} DESTINATION ${PIXELATE_DOC_DIR}/docs)
install(DIRECTORY docs/images DESTINATION ${PIXELATE_DOC_DIR}/docs)
install(DIRECTORY examples/minimal-host examples/window-host examples/sdl-host DESTINATION ${PIXELATE_DOC_DIR}/examples)

# The Windows window host, built, beside the DLL it loads.
if(TARGET window-host)
    install(TARGETS window-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# pixelate-preview loads the plug-in from beside itself. On Windows both sit in bin/.
# On Linux it goes into libexec/pixelate/ beside a link to the library, with a link
# to it in bin/ and a run path to the stand-in.
if(TARGET pixelate-preview)
    if(WIN32)
        install(TARGETS pixelate-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    else()
        set(PIXELATE_PREVIEW_DIR ${CMAKE_INSTALL_LIBEXECDIR}/pixelate)
        file(RELATIVE_PATH PIXELATE_PREVIEW_TO_LIB
            ${CMAKE_INSTALL_PREFIX}/${PIXELATE_PREVIEW_DIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
        file(RELATIVE_PATH PIXELATE_BIN_TO_PREVIEW
            ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${PIXELATE_PREVIEW_DIR})
        set_target_properties(pixelate-preview PROPERTIES INSTALL_RPATH "\$ORIGIN/${PIXELATE_PREVIEW_TO_LIB}")
        install(TARGETS pixelate-preview RUNTIME DESTINATION ${PIXELATE_PREVIEW_DIR})
        install(CODE "
            set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            file(CREATE_LINK ${PIXELATE_PREVIEW_TO_LIB}/$<TARGET_SONAME_FILE_NAME:pixelate>
                \"\${root}/${PIXELATE_PREVIEW_DIR}/$<TARGET_FILE_NAME:pixelate>\" SYMBOLIC)
            file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
            file(CREATE_LINK ${PIXELATE_BIN_TO_PREVIEW}/pixelate-preview
                \"\${root}/${CMAKE_INSTALL_BINDIR}/pixelate-preview\" SYMBOLIC)")
    endif()
endif()

if(WIN32)
    install(CODE "if(pixelate_unset_epoch)
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()")
endif()
