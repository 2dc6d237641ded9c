# Shared build helpers: one warnings target, one way to declare a library,
# its tests and a benchmark.

add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE -Wall -Wextra)

add_library(ov_sanitizers INTERFACE)
if(OV_SANITIZE)
  target_compile_options(ov_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ov_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

include(GenerateExportHeader)

# ov_add_library(<name> SOURCES <files...> EXPORT_HEADER <include path>
#                [HIDDEN_SYMBOLS])
# A shared library named as the deliverable (ov-base -> libov-base.so), with
# its public headers under include/ and a generated export header, e.g.
# EXPORT_HEADER ov/base/Export.h gives OV_BASE_EXPORT (the macro is named
# after the library). HIDDEN_SYMBOLS builds with hidden visibility, so only
# what carries the export macro is in the dynamic symbol table.
function(ov_add_library name)
  cmake_parse_arguments(ARG "HIDDEN_SYMBOLS" "EXPORT_HEADER" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>"
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/include>")
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ov_warnings PUBLIC ov_sanitizers)
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(ARG_EXPORT_HEADER)
    string(MAKE_C_IDENTIFIER "${name}" base)
    string(TOUPPER "${base}" base)
    generate_export_header(${name}
      BASE_NAME ${base}
      EXPORT_FILE_NAME "${CMAKE_CURRENT_BINARY_DIR}/include/${ARG_EXPORT_HEADER}")
  endif()
  if(ARG_HIDDEN_SYMBOLS)
    set_target_properties(${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      C_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()

# ov_add_program_library(<name> SOURCES <files...> [OBJECT])
# A library of the program itself (miravel/*, Libraries/*): static, with its
# public headers under include/ and private ones in src/. OBJECT builds an
# object library instead, for code that registers itself at static
# initialisation: a static archive would let the linker drop those units.
function(ov_add_program_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>")
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ov_warnings PUBLIC ov_sanitizers)
endfunction()

# ov_add_tests(<library> SOURCES <files...> [LINK <libs...>] [LABELS <labels...>]
#              [DISPLAY | ENVIRONMENT <VAR=value>])
# One GoogleTest executable per call, named <library>-tests unless NAME is
# given. DISPLAY marks tests that need an X server: they get OV_TEST_DISPLAY
# as DISPLAY and the label "display"; the others run without a DISPLAY.
# ENVIRONMENT sets one variable for the tests of this executable only (one:
# test discovery flattens lists).
function(ov_add_tests library)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY" "NAME;ENVIRONMENT" "SOURCES;LINK;LABELS" ${ARGN})
  set(exe ${library}-tests)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  add_executable(${exe} ${ARG_SOURCES})
  target_include_directories(${exe} PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(${exe} PRIVATE ${library} ${ARG_LINK}
    GTest::gtest GTest::gtest_main GTest::gmock ov_warnings ov_sanitizers)
  # gtest_discover_tests flattens list-valued properties, so each test gets
  # one label joined from its parts ("ov-base-display"); ctest -L matches by
  # regular expression, so -L ov-base and -L display both find it.
  set(label_parts ${library} ${ARG_LABELS})
  set(properties "")
  if(ARG_DISPLAY)
    list(APPEND label_parts display)
    list(APPEND properties ENVIRONMENT "DISPLAY=${OV_TEST_DISPLAY}")
  endif()
  if(ARG_ENVIRONMENT)
    if(ARG_DISPLAY)
      message(FATAL_ERROR "ov_add_tests: DISPLAY and ENVIRONMENT together are not supported")
    endif()
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  list(JOIN label_parts "-" label)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${label}" ${properties})
endfunction()

# ov_add_bench(<name> SOURCES <files...> LINK <libs...>)
# A benchmark program: built with the rest, never run as a test.
function(ov_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} ov_warnings ov_sanitizers)
endfunction()
