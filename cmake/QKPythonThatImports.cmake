# qk_python_that_imports(<cache variable> <module> <doc string>): sets the cache entry to
# the first Python 3 interpreter that can import <module>, unless the caller set it.
#
# Debian's Python packages (numpy, pybind11, selenium, ...) belong to /usr/bin/python3;
# another python3 earlier on PATH (a pyenv shim, a venv) usually has none of them, so
# Debian's interpreter is tried first, then the one on PATH.
function(qk_python_that_imports variable module doc)
  if(${variable})
    return()
  endif()
  find_program(QK_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(QK_PATH_PYTHON3 python3)
  foreach(candidate IN ITEMS "${QK_SYSTEM_PYTHON3}" "${QK_PATH_PYTHON3}")
    if(candidate)
      execute_process(COMMAND "${candidate}" -c "import ${module}"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
      if(status EQUAL 0)
        set(${variable} "${candidate}" CACHE FILEPATH "${doc}")
        return()
      endif()
    endif()
  endforeach()
endfunction()
