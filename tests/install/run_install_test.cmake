# Installs the built library into a scratch prefix, then builds and runs a small
# consumer against it twice: through find_package(QKToolBox) and through pkg-config.
# Also checks that the installed library exports the API and nothing else of ours.

file(REMOVE_RECURSE "${QK_WORK_DIR}")
set(prefix "${QK_WORK_DIR}/prefix")

include("${CMAKE_CURRENT_LIST_DIR}/consumer_checks.cmake")

run(${CMAKE_COMMAND} --install "${QK_BUILD_DIR}" --prefix "${prefix}")

foreach(path include/qktoolbox.h ${QK_LIBDIR}/libqktoolbox.a
             ${QK_LIBDIR}/cmake/QKToolBox/QKToolBoxConfig.cmake
             ${QK_LIBDIR}/cmake/QKToolBox/QKToolBoxConfigVersion.cmake ${QK_LIBDIR}/pkgconfig/qktoolbox.pc)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB installed_libs "${prefix}/${QK_LIBDIR}/libqktoolbox.so.*")
if(NOT installed_libs)
  message(FATAL_ERROR "the shared library was not installed")
endif()

# Exports: every defined dynamic symbol of ours must be a public function.
find_program(NM nm REQUIRED)
run(${NM} -DC --defined-only "${prefix}/${QK_LIBDIR}/libqktoolbox.so")
string(REPLACE "\n" ";" symbols "${run_output}")
foreach(line IN LISTS symbols)
  if(line MATCHES "^[0-9a-f]+ [TW] (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^(_init|_fini|std::|operator |__)")
      continue()
    endif()
    if(NOT name MATCHES "^(QK[A-Za-z0-9]+|ImageStripeSet|ImageBytePropertyGet|Rect2QKRect|IsAscentBeginPoint|IsDescentEndPoint)\\(")
      message(FATAL_ERROR "the library exports a symbol outside the API: ${name}")
    endif()
  endif()
endforeach()

qk_check_consumer("${prefix}" "${QK_LIBDIR}")

file(REMOVE_RECURSE "${QK_WORK_DIR}")
