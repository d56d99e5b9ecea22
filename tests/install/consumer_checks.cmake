# What the install and package tests share: running a command, and building and
# running the consumer program against an installed tree both ways.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "command failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Builds the consumer against the tree at `prefix` (libraries in prefix/libdir)
# through find_package(QKToolBox), with the shared and with the static library, and
# through pkg-config, and runs the programs.
function(qk_check_consumer prefix libdir)
  set(consumer "${QK_SOURCE_DIR}/tests/install/consumer")
  set(work "${QK_WORK_DIR}/consumer")

  run(${CMAKE_COMMAND} -S "${consumer}" -B "${work}/cmake-build"
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${QK_CXX_COMPILER}
      "-DCMAKE_CXX_FLAGS=${QK_CXX_FLAGS}")
  run(${CMAKE_COMMAND} --build "${work}/cmake-build")
  run("${work}/cmake-build/consumer")
  if(NOT run_output MATCHES "consumer ok 4.0.20091120")
    message(FATAL_ERROR "unexpected consumer output (CMake package): ${run_output}")
  endif()
  # The static library's consumer carries the library: it needs no libqktoolbox.so.
  run("${work}/cmake-build/consumer_static")
  if(NOT run_output MATCHES "consumer ok 4.0.20091120")
    message(FATAL_ERROR "unexpected consumer output (static library): ${run_output}")
  endif()
  find_program(READELF readelf REQUIRED)
  run(${READELF} -d "${work}/cmake-build/consumer_static")
  if(run_output MATCHES "libqktoolbox")
    message(FATAL_ERROR "the static library's consumer loads the shared library:\n${run_output}")
  endif()

  find_program(PKG_CONFIG pkg-config REQUIRED)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${libdir}/pkgconfig")
  run(${PKG_CONFIG} --cflags --libs qktoolbox)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The consumer is built with the library's own flags, so a sanitizer build links.
  separate_arguments(extra_flags UNIX_COMMAND "${QK_CXX_FLAGS}")
  run(${QK_CXX_COMPILER} -std=c++17 ${extra_flags} "${consumer}/consumer.cpp" ${flags}
      -Wl,-rpath,${prefix}/${libdir} -o "${work}/pkgconfig-consumer")
  run("${work}/pkgconfig-consumer")
  if(NOT run_output MATCHES "consumer ok 4.0.20091120")
    message(FATAL_ERROR "unexpected consumer output (pkg-config): ${run_output}")
  endif()
endfunction()

# Imports the module from `site_dir` with QK_PYTHON_EXECUTABLE, finds two components,
# and checks that the library loaded is `library` (the installed one, not the build
# tree's). QK_PYTHON_PRELOAD names the sanitizer runtime of a sanitizer build.
function(qk_check_python_module site_dir library)
  set(ENV{PYTHONPATH} "${site_dir}")
  # A module installed for a system library directory carries no search path.
  get_filename_component(library_dir "${library}" DIRECTORY)
  set(ENV{LD_LIBRARY_PATH} "${library_dir}")
  if(QK_PYTHON_PRELOAD)
    set(ENV{LD_PRELOAD} "${QK_PYTHON_PRELOAD}")
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  endif()
  run(${QK_PYTHON_EXECUTABLE} -c [=[
import qktoolbox
found = qktoolbox.components([[True, False, True], [False, False, True]])
libraries = [line.split()[-1] for line in open("/proc/self/maps") if "libqktoolbox.so" in line]
print(qktoolbox.__file__, len(found), sorted(set(libraries)))
]=])
  set(expected "${site_dir}/qktoolbox/__init__.py 2 ['${library}']")
  string(STRIP "${run_output}" output)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "the installed module: expected\n${expected}\ngot\n${output}")
  endif()
  unset(ENV{LD_PRELOAD})
  unset(ENV{LD_LIBRARY_PATH})
endfunction()
