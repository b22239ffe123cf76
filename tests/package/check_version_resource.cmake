# Checks that pixelate.dll carries the project version in its version resource: in the
# fixed part (Explorer's "File version") and in the strings (its "Product version").
# Usage: cmake -DLIBRARY=<pixelate.dll> -DVERSION=<major.minor.patch> -P check_version_resource.cmake
cmake_minimum_required(VERSION 3.25)

# A 16-bit number as file(READ ... HEX) shows it: two bytes, low byte first.
function(hex16 value out)
    math(EXPR bytes "((${value} & 255) << 8 | ${value} >> 8) + 65536" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${bytes} 3 4 bytes)
    set(${out} ${bytes} PARENT_SCOPE)
endfunction()

string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
hex16(${major} major)
hex16(${minor} minor)
hex16(${patch} patch)

# Fixed part: signature 0xFEEF04BD, structure version 1.0, then the file version as
# (major << 16 | minor) and (patch << 16 | build 0).
set(fixed "bd04effe00000100${minor}${major}${patch}0000")
file(READ ${LIBRARY} contents HEX)
string(FIND "${contents}" "${fixed}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "no fixed file version ${VERSION} (${fixed}) in ${LIBRARY}")
endif()

# The string table holds each name followed by its value.
file(STRINGS ${LIBRARY} strings ENCODING UTF-16LE)
string(REPLACE "." "\\." version_pattern ${VERSION})
if(NOT ";${strings};" MATCHES ";ProductVersion;${version_pattern};")
    message(FATAL_ERROR "no ProductVersion ${VERSION} in ${LIBRARY}")
endif()
message(STATUS "${LIBRARY}: version ${VERSION}")
