# Builds the Debian packages of the build tree with cpack, unpacks them into a
# scratch root with dpkg-deb -x, checks their names, contents and dependencies, then
# builds and runs the consumer against that root both ways and, when the module is
# packaged, imports it from there.

include("${CMAKE_CURRENT_LIST_DIR}/consumer_checks.cmake")

file(REMOVE_RECURSE "${QK_WORK_DIR}")
set(packages "${QK_WORK_DIR}/packages")
set(root "${QK_WORK_DIR}/root")
file(MAKE_DIRECTORY "${root}")

run(cpack -G DEB --config "${QK_BUILD_DIR}/CPackConfig.cmake" -B "${packages}")

set(runtime "libqktoolbox${QK_SOVERSION}")
set(expected ${runtime} libqktoolbox-dev)
if(QK_PYTHON_INSTALL_DIR)
  list(APPEND expected python3-qktoolbox)
endif()
if(QK_WITH_TOOLS)
  list(APPEND expected qktoolbox-tools)
endif()

find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(name ${expected})
  file(GLOB deb "${packages}/${name}_${QK_VERSION}_*.deb")
  if(NOT deb)
    message(FATAL_ERROR "cpack made no package ${name}")
  endif()
  set(deb_${name} "${deb}")
  run(${DPKG_DEB} -x "${deb}" "${root}")
  run(${DPKG_DEB} -c "${deb}")
  set(contents_${name} "${run_output}")
  run(${DPKG_DEB} -f "${deb}" Depends)
  set(depends_${name} "${run_output}")
  run(${DPKG_DEB} -f "${deb}" Suggests)
  set(suggests_${name} "${run_output}")
endforeach()

# Every file that `cmake --install` puts in place is in one of the packages.
run(${CMAKE_COMMAND} --install "${QK_BUILD_DIR}" --prefix "${QK_WORK_DIR}/installed")
file(GLOB_RECURSE installed RELATIVE "${QK_WORK_DIR}/installed" LIST_DIRECTORIES false
     "${QK_WORK_DIR}/installed/*")
file(GLOB_RECURSE packaged RELATIVE "${root}/usr" LIST_DIRECTORIES false "${root}/usr/*")
list(REMOVE_ITEM installed ${packaged})
if(installed)
  message(FATAL_ERROR "installed but in no package (an install rule without a component?): ${installed}")
endif()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: no match for '${pattern}' in\n${text}")
  endif()
endfunction()

# The runtime package holds the library under its SONAME; the .so link is the dev
# package's, and each package depends on the library of exactly this version.
set(same_version "${runtime} \\(= ${QK_VERSION}\\)")
expect("${contents_${runtime}}" "/libqktoolbox\\.so\\.${QK_SOVERSION} -> " "${runtime} contents")
if(contents_${runtime} MATCHES "/libqktoolbox\\.so ->|qktoolbox\\.h|libqktoolbox\\.a")
  message(FATAL_ERROR "${runtime} holds development files:\n${contents_${runtime}}")
endif()
expect("${depends_${runtime}}" "libc6" "${runtime} depends")
expect("${contents_libqktoolbox-dev}" "/libqktoolbox\\.so -> " "libqktoolbox-dev contents")
expect("${contents_libqktoolbox-dev}" "qktoolbox\\.h" "libqktoolbox-dev contents")
expect("${contents_libqktoolbox-dev}" "/libqktoolbox\\.a\n" "libqktoolbox-dev contents")
expect("${contents_libqktoolbox-dev}" "QKToolBoxConfig\\.cmake" "libqktoolbox-dev contents")
expect("${contents_libqktoolbox-dev}" "qktoolbox\\.pc" "libqktoolbox-dev contents")
expect("${depends_libqktoolbox-dev}" "${same_version}" "libqktoolbox-dev depends")
run(${DPKG_DEB} -e "${deb_${runtime}}" "${QK_WORK_DIR}/control")
file(READ "${QK_WORK_DIR}/control/shlibs" shlibs)
expect("${shlibs}" "^libqktoolbox ${QK_SOVERSION} ${runtime}" "${runtime} shlibs")

file(GLOB library "${root}/usr/${QK_LIBDIR}/libqktoolbox.so.${QK_VERSION}")
find_program(READELF readelf REQUIRED)
run(${READELF} -d "${library}")
expect("${run_output}" "SONAME[^\n]*\\[libqktoolbox\\.so\\.${QK_SOVERSION}\\]" "SONAME")

qk_check_consumer("${root}/usr" "${QK_LIBDIR}")

if(QK_PYTHON_INSTALL_DIR)
  expect("${depends_python3-qktoolbox}" "${same_version}" "python3-qktoolbox depends")
  expect("${depends_python3-qktoolbox}" "python3-numpy" "python3-qktoolbox depends")
  # The cluster batch is there, and names what it runs on.
  expect("${contents_python3-qktoolbox}" "/qktoolbox/dask/__main__\\.py" "python3-qktoolbox contents")
  expect("${suggests_python3-qktoolbox}" "python3-distributed" "python3-qktoolbox suggests")
  qk_check_python_module("${root}/usr/${QK_PYTHON_INSTALL_DIR}"
    "${root}/usr/${QK_LIBDIR}/libqktoolbox.so.${QK_VERSION}")
endif()
if(QK_WITH_TOOLS)
  expect("${depends_qktoolbox-tools}" "${same_version}" "qktoolbox-tools depends")
  expect("${contents_qktoolbox-tools}" "/usr/bin/qkpage" "qktoolbox-tools contents")
  set(ENV{LD_LIBRARY_PATH} "${root}/usr/${QK_LIBDIR}")
  run("${root}/usr/bin/qkpage" --version)
  expect("${run_output}" "${QK_VERSION}" "qkpage --version")
endif()

file(REMOVE_RECURSE "${QK_WORK_DIR}")
