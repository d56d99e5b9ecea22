# Finds libFuzzer: a C++ compiler that links with -fsanitize=fuzzer (clang with its
# runtime, Debian packages clang and libclang-rt-dev). Defines LibFuzzer_FOUND and the
# target LibFuzzer::LibFuzzer, which adds the fuzzer runtime and its main() to a link.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
include(FindPackageHandleStandardArgs)

if(NOT DEFINED LibFuzzer_WORKS)
  # Emscripten's clang accepts the flag but has no libFuzzer runtime for WebAssembly.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT EMSCRIPTEN)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_QUIET ON)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] LibFuzzer_WORKS)
    cmake_pop_check_state()
  else()
    # Only clang has libFuzzer; not worth a trial link with another compiler.
    set(LibFuzzer_WORKS OFF CACHE INTERNAL "")
  endif()
endif()

find_package_handle_standard_args(LibFuzzer
  REQUIRED_VARS LibFuzzer_WORKS
  REASON_FAILURE_MESSAGE "the C++ compiler (${CMAKE_CXX_COMPILER_ID}) cannot link -fsanitize=fuzzer")

if(LibFuzzer_FOUND AND NOT TARGET LibFuzzer::LibFuzzer)
  add_library(LibFuzzer::LibFuzzer INTERFACE IMPORTED)
  set_target_properties(LibFuzzer::LibFuzzer PROPERTIES INTERFACE_LINK_OPTIONS -fsanitize=fuzzer)
endif()
