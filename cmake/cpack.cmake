# Release archives for Windows: pixelate-<version>-win32.zip and -win64.zip, holding
# the installed tree without debug information (install.cmake says what that is; a
# further release file is an install rule there and an entry in
# tests/package/check_archive.cmake).
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(PIXELATE_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
    else()
        set(PIXELATE_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
    endif()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_VENDOR "the pixelate developers")
    set(CPACK_PACKAGE_FILE_NAME ${PIXELATE_ARCHIVE_NAME})
    set(CPACK_STRIP_FILES ON)
    # The browser playground at the top of the full archives, once scripts/playground
    # has built it; a library-only install has no tools.
    if(PIXELATE_BUILD_PREVIEW)
        install(FILES ${PROJECT_SOURCE_DIR}/build/wasm/pixelate-playground.html DESTINATION . OPTIONAL)
    endif()
    include(CPack)
endif()
