# Unity builds of test programs.
#
# A test source is mostly GoogleTest, the standard library and the headers of
# the library under test; its own test bodies are small beside them. Compiled
# one by one, every source parses those headers again and instantiates the
# same assertion templates again, which is most of the compile time of a test
# program (they compile at -O0, so there is little else). Compiled a batch at
# a time in one translation unit, a test program builds in about half the CPU
# time.
#
# A program takes part once its sources build together: after its
# ov_add_tests call, ov_unity_build(<program>). A source that does not build
# inside a batch (a file-local name that another source of the program defines
# too, or the macros of a C library such as Xlib) opts out with the source
# property SKIP_UNITY_BUILD_INCLUSION and is compiled on its own.

set(OV_TEST_UNITY_BATCH_SIZE 8 CACHE STRING
  "Test sources compiled together in one unit by ov_unity_build (1: each on its own)")

# ov_unity_build(<test program>)
function(ov_unity_build target)
  if(NOT TARGET ${target} OR OV_TEST_UNITY_BATCH_SIZE EQUAL 1)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${OV_TEST_UNITY_BATCH_SIZE})
  # GCC warns about a class whose base lives in an anonymous namespace when
  # the class is defined outside the main file, since two units including
  # that file would define it differently. In a unity unit every source but
  # the first counts as such a file, so each fixture of an anonymous namespace
  # would be reported, while every source is still compiled exactly once.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
