# The project version is the one source of the version: pixelate.h states it for hosts
# (checked here, so the two cannot part), and it reaches the library itself: the soname
# on Linux, the image version and the VERSIONINFO resource (what Explorer shows) on
# Windows. The package files take it from the project too.
file(READ ${PROJECT_SOURCE_DIR}/include/pixelate.h PIXELATE_HEADER)
foreach(part MAJOR MINOR PATCH)
    if(NOT PIXELATE_HEADER MATCHES "#define PIXELATE_VERSION_${part} ([0-9]+)\n"
            OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION_${part})
        message(FATAL_ERROR "include/pixelate.h: PIXELATE_VERSION_${part} is not the project's "
            "${PROJECT_VERSION_${part}} (project(VERSION ${PROJECT_VERSION}))")
    endif()
endforeach()
if(PROJECT_VERSION_MINOR GREATER 99 OR PROJECT_VERSION_PATCH GREATER 99)
    message(FATAL_ERROR "PIXELATE_VERSION holds a minor and a patch number below 100 only")
endif()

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
