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
#
# The batches are written here rather than by CMake's UNITY_BUILD, which
# includes each source by its absolute path: the compiler cache could then
# not share a batch between two checkouts in different folders (the unit's
# text and every __FILE__ in it would name the folder). These batches include
# their sources by paths relative to the batch, the same in every checkout
# that keeps its build folder at the same place inside it.

set(OV_TEST_UNITY_BATCH_SIZE 8 CACHE STRING
  "Test sources compiled together in one unit by ov_unity_build (1: each on its own)")

# ov_unity_build(<test program>)
function(ov_unity_build target)
  if(NOT TARGET ${target} OR OV_TEST_UNITY_BATCH_SIZE EQUAL 1)
    return()
  endif()
  # GCC warns about a class whose base lives in an anonymous namespace when
  # the class is defined outside the main file, since two units including
  # that file would define it differently. In a unity unit every source
  # counts as such a file, so each fixture of an anonymous namespace would be
  # reported, while every source is still compiled exactly once.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # Once the folder is read, so that sources added to the program after this
  # call are batched too.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _ov_write_unity_batches [[${target}]])")
endfunction()

# Replaces the C++ sources of the program by batches that include them.
function(_ov_write_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(kept "")
  set(batched "")
  foreach(source ${sources})
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.(cpp|cc)$" AND NOT skip)
      list(APPEND batched "${source}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()

  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}-unity")
  set(batches "")
  set(content "")
  set(count 0)
  list(LENGTH batched remaining)
  foreach(source ${batched})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
      OUTPUT_VARIABLE absolute)
    file(RELATIVE_PATH relative "${folder}" "${absolute}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(count EQUAL OV_TEST_UNITY_BATCH_SIZE OR remaining EQUAL 0)
      list(LENGTH batches index)
      set(batch "${folder}/unity_${index}.cxx")
      # Rewritten only when its text changes, so that configuring again does
      # not rebuild the batch.
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
      list(APPEND batches "${batch}")
      set(content "")
      set(count 0)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()
