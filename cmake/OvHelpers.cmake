# Shared build helpers: one warnings target, one way to declare a library,
# its tests and a benchmark.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every ov- library joins this export set; cmake/OvLibrariesConfig.cmake.in
# turns it into the package a user finds with find_package(OvLibraries).
set(OV_EXPORT_SET OvLibrariesTargets)
set(OV_PACKAGE_NAME OvLibraries)
set(OV_PACKAGE_DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/${OV_PACKAGE_NAME}")

add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Wshadow -Woverloaded-virtual)
if(OV_WERROR)
  target_compile_options(ov_warnings INTERFACE -Werror)
endif()

add_library(ov_sanitizers INTERFACE)
if(OV_SANITIZE)
  target_compile_options(ov_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ov_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
# Installed with the libraries: a library built with the sanitizers needs
# them in the program that links it too.
set_target_properties(ov_sanitizers PROPERTIES EXPORT_NAME sanitizers)
install(TARGETS ov_sanitizers EXPORT ${OV_EXPORT_SET})

include(GenerateExportHeader)

# ov_add_library(<name> EXPORT_HEADER <include path> SOURCES <files...>)
# A shared library named as the deliverable (ov-base -> libov-base.so), with
# its public headers under include/ and a generated export header, e.g.
# EXPORT_HEADER ov/base/Export.h gives OV_BASE_EXPORT (the macro is named
# after the library). Symbols are hidden unless they carry that macro, so the
# dynamic symbol table holds the public API only. The library, its headers
# and the export header are installed as ov::<name without "ov-">
# (ov-base -> ov::base); with tests on, every public header is also compiled
# on its own (ov_add_header_check).
function(ov_add_library name)
  cmake_parse_arguments(ARG "" "EXPORT_HEADER" "SOURCES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ov_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS} "
      "(symbols are always hidden; HIDDEN_SYMBOLS is no longer needed)")
  endif()
  if(NOT ARG_EXPORT_HEADER)
    message(FATAL_ERROR "ov_add_library(${name}): EXPORT_HEADER is required")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>"
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/include>"
    "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ov_warnings PUBLIC ov_sanitizers)
  string(REGEX REPLACE "^ov-" "" export_name "${name}")
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${export_name}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # installed side by side, the libraries find each other
    INSTALL_RPATH "$ORIGIN")

  string(MAKE_C_IDENTIFIER "${name}" base)
  string(TOUPPER "${base}" base)
  set(export_header "${CMAKE_CURRENT_BINARY_DIR}/include/${ARG_EXPORT_HEADER}")
  generate_export_header(${name} BASE_NAME ${base} EXPORT_FILE_NAME "${export_header}")

  install(TARGETS ${name} EXPORT ${OV_EXPORT_SET}
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(DIRECTORY include/ DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
  get_filename_component(export_header_dir "${ARG_EXPORT_HEADER}" DIRECTORY)
  install(FILES "${export_header}"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${export_header_dir}")

  ov_add_header_check(${name})
endfunction()

# ov_add_header_check(<library>)
# Compiles each public header of the library on its own, in a generated
# one-line translation unit, so a header that leans on what its includer
# happened to include first fails the build. Built with the tests.
function(ov_add_header_check library)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS
    RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/include" "${CMAKE_CURRENT_SOURCE_DIR}/include/*.h")
  set(units "")
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER "${header}" unit)
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/header-check/${unit}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include <${header}>\n")
    list(APPEND units "${unit}")
  endforeach()
  add_library(${library}-header-check OBJECT ${units})
  target_link_libraries(${library}-header-check PRIVATE ${library} ov_warnings)
  # Only the compile matters: no debug information to write.
  target_compile_options(${library}-header-check PRIVATE -g0)
endfunction()

# ov_install_package()
# Writes and installs the package configuration of every ov- library, once
# all of them are declared.
function(ov_install_package)
  install(EXPORT ${OV_EXPORT_SET} NAMESPACE ov:: DESTINATION "${OV_PACKAGE_DESTINATION}")
  configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/${OV_PACKAGE_NAME}Config.cmake.in"
    "${PROJECT_BINARY_DIR}/${OV_PACKAGE_NAME}Config.cmake"
    INSTALL_DESTINATION "${OV_PACKAGE_DESTINATION}")
  write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/${OV_PACKAGE_NAME}ConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
  install(FILES
    "${PROJECT_BINARY_DIR}/${OV_PACKAGE_NAME}Config.cmake"
    "${PROJECT_BINARY_DIR}/${OV_PACKAGE_NAME}ConfigVersion.cmake"
    DESTINATION "${OV_PACKAGE_DESTINATION}")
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
#              [DISPLAY | ENVIRONMENT <VAR=value>] [INTERNALS])
# One GoogleTest executable per call, named <library>-tests unless NAME is
# given. DISPLAY marks tests that need an X server: they get OV_TEST_DISPLAY
# as DISPLAY and the label "display"; the others run without a DISPLAY.
# ENVIRONMENT sets one variable for the tests of this executable only (one:
# test discovery flattens lists).
# The tests link the shared library as a user does, so they reach its
# exported API only. INTERNALS is for tests of the private helpers in src/,
# which the shared library hides: they get a static copy of the library's
# objects instead (and must then not link a library that links this one).
function(ov_add_tests library)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY;INTERNALS" "NAME;ENVIRONMENT" "SOURCES;LINK;LABELS" ${ARGN})
  set(exe ${library}-tests)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  if(ARG_INTERNALS)
    add_executable(${exe} ${ARG_SOURCES} "$<TARGET_OBJECTS:${library}>")
    target_include_directories(${exe} PRIVATE
      "$<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>")
    target_link_libraries(${exe} PRIVATE "$<TARGET_PROPERTY:${library},LINK_LIBRARIES>")
  else()
    add_executable(${exe} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE ${library})
  endif()
  target_include_directories(${exe} PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(${exe} PRIVATE ${ARG_LINK}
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
