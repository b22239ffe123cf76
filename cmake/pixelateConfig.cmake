# find_package(pixelate) gives pixelate::pixelate: the header and the library (on
# Linux with the stand-in for the Windows calls, pixelate::win32, which it brings).
include(${CMAKE_CURRENT_LIST_DIR}/pixelateTargets.cmake)

# One build of the library serves a host in every build configuration (Debug, Release,
# none, ...): its interface is C's and it carries its own runtime. The files of the
# configuration it was built in answer for all of them.
#
# Toolchains of the MSVC kind (MSVC, clang for the MSVC target with lld-link), whose
# import libraries are .lib files, link pixelate.lib, made from the same export list as
# the GNU import library it lies beside; mingw-w64 links libpixelate.dll.a.
foreach(pixelate_target pixelate::pixelate pixelate::win32)
    if(NOT TARGET ${pixelate_target})
        continue()
    endif()
    get_target_property(pixelate_configs ${pixelate_target} IMPORTED_CONFIGURATIONS)
    list(GET pixelate_configs 0 pixelate_config)
    foreach(pixelate_property IMPORTED_LOCATION IMPORTED_IMPLIB IMPORTED_SONAME)
        get_target_property(pixelate_value ${pixelate_target} ${pixelate_property}_${pixelate_config})
        if(pixelate_property STREQUAL "IMPORTED_IMPLIB" AND pixelate_value AND WIN32
                AND CMAKE_IMPORT_LIBRARY_SUFFIX STREQUAL ".lib")
            get_filename_component(pixelate_directory ${pixelate_value} DIRECTORY)
            if(EXISTS ${pixelate_directory}/pixelate.lib)
                set(pixelate_value ${pixelate_directory}/pixelate.lib)
            endif()
        endif()
        if(pixelate_value)
            set_target_properties(${pixelate_target} PROPERTIES
                ${pixelate_property} ${pixelate_value} ${pixelate_property}_${pixelate_config} ${pixelate_value})
        endif()
    endforeach()
endforeach()
unset(pixelate_target)
unset(pixelate_configs)
unset(pixelate_config)
unset(pixelate_property)
unset(pixelate_value)
unset(pixelate_directory)
