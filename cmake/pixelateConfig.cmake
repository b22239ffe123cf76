# find_package(pixelate) gives pixelate::pixelate: the header and the library (on
# Linux with the stand-in for the Windows calls, pixelate::win32, which it brings).
include(${CMAKE_CURRENT_LIST_DIR}/pixelateTargets.cmake)
