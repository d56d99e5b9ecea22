# Configures the project in a scratch directory as on a machine with only the compiler,
# CMake and make: every optional package the build looks for is disabled.
#   MODE=demo      configure, build the page demo alone and run it, as the README says;
#                  each optional part must be skipped with a line naming its package,
#                  and the picture comes as PPM, also when reduced.
#   MODE=required  the same configure with QK_BUILD_TESTS=ON must fail and say which
#                  Debian package is missing.

include("${QK_BUILD_DIR}/qk_optional_packages.cmake")
file(REMOVE_RECURSE "${QK_WORK_DIR}")
set(disabled "")
foreach(package IN LISTS QK_OPTIONAL_PACKAGES)
  list(APPEND disabled -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()
set(build "${QK_WORK_DIR}/build")
set(configure ${CMAKE_COMMAND} -S "${QK_SOURCE_DIR}" -B "${build}" -G "${QK_GENERATOR}"
    -DCMAKE_CXX_COMPILER=${QK_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${QK_CXX_FLAGS}"
    -DQK_WARNINGS_AS_ERRORS=${QK_WARNINGS_AS_ERRORS} ${disabled})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(run_status "${status}" PARENT_SCOPE)
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_output pattern)
  if(NOT run_output MATCHES "${pattern}")
    message(FATAL_ERROR "expected output matching '${pattern}' in:\n${run_output}")
  endif()
endfunction()

if(MODE STREQUAL "required")
  run(${configure} -DQK_BUILD_TESTS=ON)
  if(run_status EQUAL 0)
    message(FATAL_ERROR "configure succeeded without GoogleTest although tests are required")
  endif()
  expect_output("Cannot build the tests, which QK_BUILD_TESTS=ON")
  expect_output("GTest not found")
  expect_output("libgtest-dev")
else()
  run(${configure})
  if(NOT run_status EQUAL 0)
    message(FATAL_ERROR "configure failed (${run_status}):\n${run_output}")
  endif()
  expect_output("Skipping the tests: GTest not found \\(Debian: libgtest-dev;")
  expect_output("Skipping the benchmarks: benchmark not found \\(Debian: libbenchmark-dev;")
  expect_output("Without PNG output of the page demo")

  run(${CMAKE_COMMAND} --build "${build}" --target qk_page_demo)
  if(NOT run_status EQUAL 0)
    message(FATAL_ERROR "the demo did not build (${run_status}):\n${run_output}")
  endif()
  file(MAKE_DIRECTORY "${QK_WORK_DIR}/run")
  execute_process(COMMAND "${build}/examples/qk_page_demo" WORKING_DIRECTORY "${QK_WORK_DIR}/run"
                  RESULT_VARIABLE run_status OUTPUT_VARIABLE run_output ERROR_VARIABLE err)
  if(NOT run_status EQUAL 0)
    message(FATAL_ERROR "the demo failed (${run_status}):\n${run_output}${err}")
  endif()
  # The page layer's analysis: components, rules and text lines of the generated page.
  expect_output("components: [1-9][0-9]* \\(set pixels, 8-connected\\)")
  expect_output("horizontal rule lines: [1-9]")
  expect_output("text lines: [1-9]")
  expect_output("picture: page_demo.ppm")
  file(READ "${QK_WORK_DIR}/run/page_demo.ppm" header LIMIT 20)
  if(NOT header MATCHES "^P6\n2480 3508\n255\n")
    message(FATAL_ERROR "not the picture of the whole generated page: ${header}")
  endif()

  # The picture reduced three times: the page's size divided, rounded up.
  execute_process(COMMAND "${build}/examples/qk_page_demo" -s 3 -o small.ppm
                  WORKING_DIRECTORY "${QK_WORK_DIR}/run" RESULT_VARIABLE run_status
                  OUTPUT_QUIET ERROR_QUIET)
  file(READ "${QK_WORK_DIR}/run/small.ppm" header LIMIT 20)
  if(NOT run_status EQUAL 0 OR NOT header MATCHES "^P6\n827 1170\n255\n")
    message(FATAL_ERROR "the reduced picture (${run_status}): ${header}")
  endif()
endif()

file(REMOVE_RECURSE "${QK_WORK_DIR}")
