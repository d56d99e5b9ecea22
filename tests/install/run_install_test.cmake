# Installs the built library into a scratch prefix, then builds and runs a small
# consumer against it twice: through find_package(QKToolBox) and through pkg-config.
# Also checks that the installed library exports the API and nothing else of ours.

file(REMOVE_RECURSE "${QK_WORK_DIR}")
set(prefix "${QK_WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "command failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install "${QK_BUILD_DIR}" --prefix "${prefix}")

foreach(path include/qktoolbox.h ${QK_LIBDIR}/cmake/QKToolBox/QKToolBoxConfig.cmake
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

set(consumer "${QK_SOURCE_DIR}/tests/install/consumer")

# 1. CMake package.
run(${CMAKE_COMMAND} -S "${consumer}" -B "${QK_WORK_DIR}/cmake-build"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${QK_CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${QK_CXX_FLAGS}")
run(${CMAKE_COMMAND} --build "${QK_WORK_DIR}/cmake-build")
run("${QK_WORK_DIR}/cmake-build/consumer")
if(NOT run_output MATCHES "consumer ok 4.0.20091120")
  message(FATAL_ERROR "unexpected consumer output: ${run_output}")
endif()

# 2. pkg-config.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/${QK_LIBDIR}/pkgconfig")
run(${PKG_CONFIG} --cflags --libs qktoolbox)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
# The consumer is built with the library's own flags, so a sanitizer build links.
separate_arguments(extra_flags UNIX_COMMAND "${QK_CXX_FLAGS}")
run(${QK_CXX_COMPILER} -std=c++17 ${extra_flags} "${consumer}/consumer.cpp" ${flags}
    -Wl,-rpath,${prefix}/${QK_LIBDIR} -o "${QK_WORK_DIR}/pkgconfig-consumer")
run("${QK_WORK_DIR}/pkgconfig-consumer")
if(NOT run_output MATCHES "consumer ok 4.0.20091120")
  message(FATAL_ERROR "unexpected consumer output: ${run_output}")
endif()

file(REMOVE_RECURSE "${QK_WORK_DIR}")
