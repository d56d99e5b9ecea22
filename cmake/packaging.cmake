# Debian packages from a build: `cpack -G DEB` in the build directory makes one
# package per install component, named the Debian way.
#   libqktoolbox4       the shared library (runtime), named after its SONAME
#   libqktoolbox-dev    header, CMake package, pkg-config file, the .so link and the
#                       static library libqktoolbox.a
#   qktoolbox-tools     the page tool, when it is built
#   python3-qktoolbox   the Python module, when it is built
# Included last, once every install rule is known.

set(qk_runtime_package "libqktoolbox${PROJECT_VERSION_MAJOR}")
set(qk_same_version "${qk_runtime_package} (= ${PROJECT_VERSION})")

set(CPACK_PACKAGE_NAME qktoolbox)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "QKToolBox")
set(CPACK_PACKAGE_CONTACT "QKToolBox maintainers <qktoolbox@localhost>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/qktoolbox")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps finds what the binaries need; the library of this same build has no
# package it could name yet, so it is looked up here and depended on by name below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_target_property(qk_library_dir qktoolbox LIBRARY_OUTPUT_DIRECTORY)
if(NOT qk_library_dir)
  set(qk_library_dir "${PROJECT_BINARY_DIR}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${qk_library_dir}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${qk_runtime_package}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "QKToolBox shared library
Primitives for analysing scanned document pages: binary images, connected
components, run-length encoding, projection profiles and cuts, peaks,
containers and dictionaries.")
# The shlibs file and the ldconfig trigger of a library package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libqktoolbox-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${qk_same_version}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "QKToolBox development files
The header, the CMake package and the pkg-config file for building programs
against the QKToolBox shared library, and the static library libqktoolbox.a
(CMake target QKToolBox::qktoolbox_static).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME qktoolbox-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${qk_same_version}")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "QKToolBox page tool
A command-line tool that analyses scanned document pages with QKToolBox.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-qktoolbox)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${qk_same_version}, ${QK_PYTHON_DEB_DEPENDS}")
# qktoolbox.dask runs the batch on a Dask cluster; the rest of the module needs no Dask.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "QKToolBox for Python 3
The qktoolbox module: page files and the page tool's analysis, page images
from numpy arrays, connected components, run regions, profiles, peaks and
dictionaries of QKToolBox, with numpy arrays in and out; qktoolbox.dask runs
the page analysis of many files on a Dask cluster.")

# Only the components this build installs become packages.
get_cmake_property(qk_components COMPONENTS)
set(CPACK_COMPONENTS_ALL "")
foreach(component runtime development tools python)
  if(component IN_LIST qk_components)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

include(CPack)

# The package test: the packages unpacked into a scratch root and used from there.
if(QK_BUILD_TESTS_ENABLED)
  find_program(QK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(QK_DPKG_DEB dpkg-deb)
  if(QK_DPKG_SHLIBDEPS AND QK_DPKG_DEB)
    set(qk_package_test_python "")
    if("python" IN_LIST CPACK_COMPONENTS_ALL)
      set(qk_package_test_python -DQK_PYTHON_EXECUTABLE=${Python3_EXECUTABLE}
        -DQK_PYTHON_INSTALL_DIR=${QK_PYTHON_INSTALL_DIR} -DQK_PYTHON_PRELOAD=${QK_PYTHON_PRELOAD})
    endif()
    set(qk_with_tools OFF)
    if("tools" IN_LIST CPACK_COMPONENTS_ALL)
      set(qk_with_tools ON)
    endif()
    add_test(NAME package_consumer
      COMMAND ${CMAKE_COMMAND}
        -DQK_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DQK_BUILD_DIR=${PROJECT_BINARY_DIR}
        -DQK_WORK_DIR=${PROJECT_BINARY_DIR}/tests/package_consumer
        -DQK_CXX_COMPILER=${CMAKE_CXX_COMPILER}
        -DQK_LIBDIR=${CMAKE_INSTALL_LIBDIR}
        -DQK_VERSION=${PROJECT_VERSION}
        -DQK_SOVERSION=${PROJECT_VERSION_MAJOR}
        -DQK_WITH_TOOLS=${qk_with_tools}
        ${qk_package_test_python}
        "-DQK_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
        -P ${PROJECT_SOURCE_DIR}/tests/install/run_package_test.cmake)
    # cpack and the install test both install the build tree.
    set_tests_properties(package_consumer PROPERTIES TIMEOUT 300 RESOURCE_LOCK qk_install)
  elseif(QK_REQUIRE_ALL_PARTS)
    message(FATAL_ERROR "Cannot run the package test, which QK_REQUIRE_ALL_PARTS requires: "
                        "dpkg-shlibdeps not found. Install the Debian package dpkg-dev.")
  else()
    message(STATUS "Skipping the package test: dpkg-shlibdeps not found (Debian: dpkg-dev)")
  endif()
endif()
