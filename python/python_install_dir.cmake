# Where `cmake --install` puts the package: the interpreter's own directory for the
# prefix. Debian's python3 reads lib/python3/dist-packages under /usr (the place of
# packaged modules) and lib/python3.X/dist-packages under /usr/local; other
# interpreters read lib/python3.X/site-packages.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND Python3_SITEARCH MATCHES "dist-packages")
  set(qk_python_default "lib/python3/dist-packages")
elseif(Python3_SITEARCH MATCHES "dist-packages")
  set(qk_python_default "lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages")
else()
  set(qk_python_default "lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages")
endif()
set(QK_PYTHON_INSTALL_DIR "${qk_python_default}" CACHE STRING
  "Directory below the prefix that receives the qktoolbox package")

# The installed extension finds the installed library relative to itself, so the
# tree can move; a library in a system directory needs no search path.
function(qk_python_rpath target)
  set(libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  if(libdir IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES OR libdir MATCHES "^/usr/lib(/|$)")
    return()
  endif()
  file(RELATIVE_PATH to_lib "${CMAKE_INSTALL_PREFIX}/${QK_PYTHON_INSTALL_DIR}/qktoolbox" "${libdir}")
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
endfunction()
