# Optional parts of the build (tests, benchmarks, fuzz targets, tools, bindings) and the
# optional packages of the programs that are always built.
#
# A part is one line in the top-level CMakeLists.txt:
#
#   qk_optional_part(<title> OPTION <var> [DIRECTORY <dir>]
#                    [FIND "<find_package arguments>" ...] [DEBIAN <package> ...]
#                    [REQUIRES <part option> ...] [HINT <text>])
#
# e.g. qk_optional_part("page tool" OPTION QK_BUILD_PAGE_TOOL DIRECTORY tools/qkpage
#                       FIND PNG TIFF nlohmann_json
#                       DEBIAN libpng-dev libtiff-dev nlohmann-json3-dev)
#
# <var> is a cache entry, AUTO by default: the part is built when every FIND succeeds,
# and otherwise skipped with one status line naming the Debian packages that bring what
# is missing. ON turns a missing dependency into a configure error, so that CI never
# skips a part silently; QK_REQUIRE_ALL_PARTS=ON treats every AUTO part as ON. OFF skips
# the part without looking. REQUIRES names the options of parts this one builds on (given
# earlier): when one of them is not built, neither is this one (an error when ON). HINT is added to the skip line. Each FIND entry is the argument list of one find_package
# call; every DEBIAN package must be listed in scripts/debian-packages, which the test
# command installs from. After the call ${var}_ENABLED tells whether the part is built;
# without DIRECTORY the caller adds what the part builds.
#
# An optional package of a program that is built anyway (the page demo's PNG output):
#
#   qk_optional_package(<result-var> <what it gives> FIND "<arguments>" DEBIAN <package>...)
#
# sets <result-var> to whether it was found, with a status line when it was not.
#
# Every package name looked for is recorded, found or not and whether the part is on or
# off, in ${CMAKE_BINARY_DIR}/qk_optional_packages.cmake (QK_OPTIONAL_PACKAGES), so that
# a build can be configured again with all of them disabled, as on a bare machine.

option(QK_REQUIRE_ALL_PARTS "Treat every optional part left at AUTO as required (ON)" OFF)

file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/debian-packages" _qk_package_lines
     REGEX "^[a-z0-9]")
set(QK_LISTED_DEBIAN_PACKAGES "")
foreach(_qk_line IN LISTS _qk_package_lines)
  string(REGEX MATCH "^[^ \t]+" _qk_package "${_qk_line}")
  list(APPEND QK_LISTED_DEBIAN_PACKAGES "${_qk_package}")
endforeach()
set_property(GLOBAL PROPERTY QK_OPTIONAL_PACKAGES "")

# Runs the find_package calls, records their package names, and sets <missing_var> to
# the names not found (empty when all were). With look OFF only the names are recorded.
function(_qk_find_all missing_var look debian)
  foreach(package IN LISTS debian)
    if(NOT package IN_LIST QK_LISTED_DEBIAN_PACKAGES)
      message(SEND_ERROR "Debian package ${package} is not listed in scripts/debian-packages")
    endif()
  endforeach()
  set(missing "")
  foreach(call IN LISTS ARGN)
    separate_arguments(call UNIX_COMMAND "${call}")
    list(GET call 0 name)
    set_property(GLOBAL APPEND PROPERTY QK_OPTIONAL_PACKAGES ${name})
    if(look)
      find_package(${call} QUIET)
      if(NOT ${name}_FOUND)
        list(APPEND missing ${name})
      endif()
    endif()
  endforeach()
  get_property(all GLOBAL PROPERTY QK_OPTIONAL_PACKAGES)
  list(REMOVE_DUPLICATES all)
  file(WRITE "${CMAKE_BINARY_DIR}/qk_optional_packages.cmake"
       "set(QK_OPTIONAL_PACKAGES \"${all}\")\n")
  set(${missing_var} "${missing}" PARENT_SCOPE)
endfunction()

function(qk_optional_part title)
  cmake_parse_arguments(PARSE_ARGV 1 part "" "OPTION;DIRECTORY;HINT" "FIND;DEBIAN;REQUIRES")
  set(${part_OPTION} AUTO CACHE STRING "Build the ${title}: AUTO (when found), ON or OFF")
  set_property(CACHE ${part_OPTION} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${part_OPTION}}" mode)
  if(mode STREQUAL "AUTO" AND QK_REQUIRE_ALL_PARTS)
    set(mode ON)
  elseif(mode MATCHES "^(YES|TRUE|Y|1)$")
    set(mode ON)
  elseif(mode MATCHES "^(NO|FALSE|N|0)$")
    set(mode OFF)
  elseif(NOT mode MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "${part_OPTION} is '${${part_OPTION}}': use AUTO, ON or OFF")
  endif()

  set(look ON)
  if(mode STREQUAL "OFF")
    set(look OFF)
  endif()
  _qk_find_all(missing ${look} "${part_DEBIAN}" ${part_FIND})
  string(REPLACE ";" " " debian "${part_DEBIAN}")
  string(REPLACE ";" ", " missing_text "${missing}")
  set(hint "")
  if(part_HINT)
    set(hint "; ${part_HINT}")
  endif()

  set(unbuilt "")
  foreach(required IN LISTS part_REQUIRES)
    if(NOT ${required}_ENABLED)
      list(APPEND unbuilt ${required})
    endif()
  endforeach()
  string(REPLACE ";" ", " unbuilt_text "${unbuilt}")

  set(enabled OFF)
  if(mode STREQUAL "OFF")
    message(STATUS "Skipping the ${title}: ${part_OPTION} is OFF")
  elseif(unbuilt AND mode STREQUAL "ON")
    message(FATAL_ERROR "Cannot build the ${title}, which ${part_OPTION}=ON (or "
                        "QK_REQUIRE_ALL_PARTS) requires: it needs the parts ${unbuilt_text}.")
  elseif(unbuilt)
    message(STATUS "Skipping the ${title}: it needs the parts ${unbuilt_text}")
  elseif(missing AND mode STREQUAL "ON")
    message(FATAL_ERROR "Cannot build the ${title}, which ${part_OPTION}=ON (or "
                        "QK_REQUIRE_ALL_PARTS) requires: ${missing_text} not found. Install "
                        "the Debian packages ${debian} (scripts/install-packages does)${hint}.")
  elseif(missing)
    message(STATUS "Skipping the ${title}: ${missing_text} not found "
                   "(Debian: ${debian}${hint}; ${part_OPTION}=ON makes this an error)")
  else()
    set(enabled ON)
    message(STATUS "Building the ${title}")
    if(part_DIRECTORY)
      add_subdirectory(${part_DIRECTORY})
    endif()
  endif()
  set(${part_OPTION}_ENABLED ${enabled} PARENT_SCOPE)
endfunction()

function(qk_optional_package result_var what)
  cmake_parse_arguments(PARSE_ARGV 2 package "" "" "FIND;DEBIAN")
  _qk_find_all(missing ON "${package_DEBIAN}" ${package_FIND})
  if(missing)
    string(REPLACE ";" " " debian "${package_DEBIAN}")
    string(REPLACE ";" ", " missing_text "${missing}")
    message(STATUS "Without ${what}: ${missing_text} not found (Debian: ${debian})")
    set(${result_var} OFF PARENT_SCOPE)
  else()
    set(${result_var} ON PARENT_SCOPE)
  endif()
endfunction()
