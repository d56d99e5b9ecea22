# Finds what the Python module needs: a Python 3 interpreter with its development
# files, pybind11, and numpy importable by that interpreter (Debian: python3-dev,
# pybind11-dev, python3-numpy). Defines QKPython_FOUND and the cache entry
# Python3_EXECUTABLE.
#
# Debian's numpy and pybind11 belong to /usr/bin/python3; another python3 earlier on
# PATH (a pyenv shim, a venv) usually has neither, so an interpreter that can import
# numpy is preferred unless the caller named one.
include(FindPackageHandleStandardArgs)

include(QKPythonThatImports)
qk_python_that_imports(Python3_EXECUTABLE numpy "Python interpreter of the module")

find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
set(QKPython_NUMPY OFF)
if(Python3_FOUND)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 2.6 CONFIG QUIET)
  execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import numpy"
    RESULT_VARIABLE numpy_status OUTPUT_QUIET ERROR_QUIET)
  if(numpy_status EQUAL 0)
    set(QKPython_NUMPY ON)
  endif()
endif()

find_package_handle_standard_args(QKPython
  REQUIRED_VARS Python3_EXECUTABLE Python3_FOUND pybind11_FOUND QKPython_NUMPY
  REASON_FAILURE_MESSAGE "needs python3-dev, pybind11-dev and python3-numpy")
