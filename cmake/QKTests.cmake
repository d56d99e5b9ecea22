# One GoogleTest executable per `*_test.cpp` of the calling folder, each registered with
# CTest test by test. Every folder that has tests calls this once:
#
#   qk_add_gtests([PREFIX <name prefix>] LIBRARIES <library>... [DEPENDS <target>...]
#                 [LOCKS <executable> <resource lock> ...])
#
# PREFIX starts each executable's name (page_, pageio_, ...), so that folders cannot
# clash. LIBRARIES are linked with GTest::gtest_main. DEPENDS are built first (a program
# the tests run). LOCKS pairs an executable (without the prefix) with a CTest resource
# lock, for tests that share something outside themselves, such as one log file.
include(GoogleTest)

function(qk_add_gtests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX" "LIBRARIES;DEPENDS;LOCKS")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    set(name ${arg_PREFIX}${stem})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main qk_warnings)
    if(arg_DEPENDS)
      add_dependencies(${name} ${arg_DEPENDS})
    endif()
    list(FIND arg_LOCKS ${stem} lock_index)
    if(lock_index GREATER -1)
      math(EXPR lock_index "${lock_index} + 1")
      list(GET arg_LOCKS ${lock_index} lock)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK ${lock})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
