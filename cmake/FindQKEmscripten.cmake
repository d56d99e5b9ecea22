# Finds what building the browser page needs: emscripten (emcmake, em++) and a node that
# can load its JavaScript optimiser's `acorn` module (Debian: emscripten, node-acorn).
# Defines QKEmscripten_FOUND, QK_EMCMAKE, QK_NODE and QK_EMSCRIPTEN_NODE_PATH: the NODE_PATH
# that emscripten's tools need, empty when node finds acorn by itself. Debian's node looks
# in /usr/share/nodejs, where node-acorn puts it; another node on PATH does not.
include(FindPackageHandleStandardArgs)

find_program(QK_EMCMAKE emcmake)
find_program(QK_EMXX em++)
find_program(QK_NODE node)

if(QK_NODE AND NOT DEFINED QK_EMSCRIPTEN_NODE_PATH)
  set(QK_EMSCRIPTEN_ACORN OFF)
  foreach(candidate "" /usr/share/nodejs)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${candidate}
                            ${QK_NODE} -e "require('acorn')"
      RESULT_VARIABLE acorn_status OUTPUT_QUIET ERROR_QUIET)
    if(acorn_status EQUAL 0)
      set(QK_EMSCRIPTEN_ACORN ON)
      set(QK_EMSCRIPTEN_NODE_PATH "${candidate}" CACHE STRING "NODE_PATH for emscripten's tools")
      break()
    endif()
  endforeach()
endif()
if(DEFINED QK_EMSCRIPTEN_NODE_PATH)
  set(QK_EMSCRIPTEN_ACORN ON)
endif()

find_package_handle_standard_args(QKEmscripten
  REQUIRED_VARS QK_EMCMAKE QK_EMXX QK_NODE QK_EMSCRIPTEN_ACORN
  REASON_FAILURE_MESSAGE "needs emscripten and a node that finds acorn (node-acorn)")
