# The project version reaches the library itself: the soname on Linux, the image
# version and the VERSIONINFO resource (what Explorer shows) on Windows.
set_target_properties(pixelate PROPERTIES VERSION ${PROJECT_VERSION})
if(WIN32)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${PROJECT_BINARY_DIR}/version.rc @ONLY)
    target_sources(pixelate PRIVATE ${PROJECT_BINARY_DIR}/version.rc)
else()
    # libpixelate.so -> libpixelate.so.1 (the soname) -> libpixelate.so.1.0.0
    set_target_properties(pixelate pixelate_win32 PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
