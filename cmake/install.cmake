# What a host author installs: the header, the library, a CMake package
# (find_package(pixelate) -> pixelate::pixelate) and, on Linux, a pkg-config file.
# On Linux the stand-in for the Windows calls comes along under names of its own
# (include/pixelate/win32/windows.h, libpixelate-win32.so), so it shadows nothing.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PIXELATE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pixelate)
# Windows archives keep the README and licence at the top; Linux files them as docs.
if(WIN32)
    set(PIXELATE_DOC_DIR .)
else()
    set(PIXELATE_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS pixelate EXPORT pixelateTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/pixelate.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(WIN32)
    # For MSVC users, who make their own import library from it (lib /def:pixelate.def).
    install(FILES src/host/exports.def DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME pixelate.def)
else()
    set_target_properties(pixelate_win32 PROPERTIES EXPORT_NAME win32)
    # The installed library finds its stand-in beside itself.
    set_target_properties(pixelate PROPERTIES INSTALL_RPATH "\$ORIGIN")
    install(TARGETS pixelate_win32 EXPORT pixelateTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES compat/win32/include/windows.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pixelate/win32)

    # Relocatable: the prefix is found from the .pc file's own place.
    file(RELATIVE_PATH PIXELATE_PC_PREFIX
        ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" PIXELATE_PC_PREFIX ${PIXELATE_PC_PREFIX})
    configure_file(cmake/pixelate.pc.in ${PROJECT_BINARY_DIR}/pixelate.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pixelate.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

install(EXPORT pixelateTargets NAMESPACE pixelate:: DESTINATION ${PIXELATE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pixelateConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES cmake/pixelateConfig.cmake ${PROJECT_BINARY_DIR}/pixelateConfigVersion.cmake
    DESTINATION ${PIXELATE_CMAKE_DIR})

# The same package from the build tree: pixelate_DIR=<build dir>.
export(EXPORT pixelateTargets NAMESPACE pixelate:: FILE ${PROJECT_BINARY_DIR}/pixelateTargets.cmake)
configure_file(cmake/pixelateConfig.cmake ${PROJECT_BINARY_DIR}/pixelateConfig.cmake COPYONLY)

install(FILES README.md LICENSE DESTINATION ${PIXELATE_DOC_DIR})
# The host guide and the command reference, whichever are written.
file(GLOB PIXELATE_DOCS CONFIGURE_DEPENDS docs/*.md)
install(FILES ${PIXELATE_DOCS} DESTINATION ${PIXELATE_DOC_DIR}/docs)
