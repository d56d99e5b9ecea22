# `cmake --install` of the library and the module into a scratch prefix, then the
# module imported from the prefix's site directory, using the prefix's library.

include("${QK_SOURCE_DIR}/tests/install/consumer_checks.cmake")

file(REMOVE_RECURSE "${QK_WORK_DIR}")
foreach(component runtime python)
  run(${CMAKE_COMMAND} --install "${QK_BUILD_DIR}" --prefix "${QK_WORK_DIR}" --component ${component})
endforeach()
qk_check_python_module("${QK_WORK_DIR}/${QK_PYTHON_INSTALL_DIR}"
  "${QK_WORK_DIR}/${QK_LIBDIR}/libqktoolbox.so.${QK_VERSION}")
file(REMOVE_RECURSE "${QK_WORK_DIR}")
