# Shared build helpers: one warnings target, one way to declare a library,
# its tests and a benchmark.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every ov- library joins this export set; cmake/OvLibrariesConfig.cmake.in
# turns it into the package a user finds with find_package(OvLibraries).
set(OV_EXPORT_SET OvLibrariesTargets)
set(OV_PACKAGE_NAME OvLibraries)
set(OV_PACKAGE_DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/${OV_PACKAGE_NAME}")

# ov-color and Kelvane compile in CIE tables made from the same reference
# files: one generator writes both (python3 with numpy and scipy).
set(OV_CIE_TABLES_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/generate_cie_tables.py")
cmake_path(NORMAL_PATH OV_CIE_TABLES_GENERATOR)

add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Wshadow -Woverloaded-virtual)
if(OV_WERROR)
  target_compile_options(ov_warnings INTERFACE -Werror)
endif()

# The sanitizers' runtime alone, which every program that links an
# instrumented library needs, and the instrumentation of a target's own code.
# Libraries pass on only the runtime: the code of a program that uses them is
# instrumented where the program asks for it (the tests and the viewer do;
# the benchmark programs, never run in the test build, do not).
add_library(ov_sanitizer_runtime INTERFACE)
add_library(ov_sanitizers INTERFACE)
target_link_libraries(ov_sanitizers INTERFACE ov_sanitizer_runtime)
if(OV_SANITIZE)
  target_compile_options(ov_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ov_sanitizer_runtime INTERFACE -fsanitize=address,undefined)
endif()
# Installed with the libraries: a library built with the sanitizers needs
# their runtime in the program that links it too.
set_target_properties(ov_sanitizers PROPERTIES EXPORT_NAME sanitizers)
set_target_properties(ov_sanitizer_runtime PROPERTIES EXPORT_NAME sanitizer_runtime)
install(TARGETS ov_sanitizers ov_sanitizer_runtime EXPORT ${OV_EXPORT_SET})

# Every test program keeps the shared objects it loads mapped until it exits
# (testing/KeepLoadedModules.cpp), so the leak check at exit still sees the
# static data of drivers that were unloaded before it. The program exports
# its dlclose so that the modules it loads call it.
if(OV_BUILD_TESTS)
  add_library(ov_keep_loaded_modules OBJECT "${PROJECT_SOURCE_DIR}/testing/KeepLoadedModules.cpp")
  target_link_libraries(ov_keep_loaded_modules PRIVATE ov_warnings)
  target_link_options(ov_keep_loaded_modules INTERFACE LINKER:--export-dynamic-symbol=dlclose)
  target_link_libraries(ov_keep_loaded_modules INTERFACE ${CMAKE_DL_LIBS})
endif()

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
  target_link_libraries(${name} PRIVATE ov_warnings ov_sanitizers PUBLIC ov_sanitizer_runtime)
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
  ov_unity_build(${name})
endfunction()

# ov_add_header_check(<library> [<more libraries sharing the folder>...])
# Compiles each public header of the folder's include/ on its own, in a
# generated one-line translation unit, so a header that leans on what its
# includer happened to include first fails the build. One more unit includes
# all of them together, so a header that only compiles before some other
# (a name looked up relative to a namespace another header opens, a clashing
# macro or declaration) fails too. The check links the libraries given (all
# of them, where several share one include folder). Built with the tests.
function(ov_add_header_check library)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS
    RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/include" "${CMAKE_CURRENT_SOURCE_DIR}/include/*.h")
  if(NOT headers)
    return()
  endif()
  set(units "")
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER "${header}" unit)
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/header-check/${unit}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include <${header}>\n")
    list(APPEND units "${unit}")
  endforeach()
  # Deepest and last-named first: the namespaces of a folder's sub-folders
  # (View/ before ViewModel/, say) are then open before the headers of the
  # folders that name things relative to their own namespace.
  set(all_headers "")
  list(REVERSE headers)
  foreach(header ${headers})
    string(APPEND all_headers "#include <${header}>\n")
  endforeach()
  set(unit "${CMAKE_CURRENT_BINARY_DIR}/header-check/all-headers-together.cpp")
  file(CONFIGURE OUTPUT "${unit}" CONTENT "${all_headers}")
  list(APPEND units "${unit}")
  add_library(${library}-header-check OBJECT ${units})
  target_link_libraries(${library}-header-check PRIVATE ${library} ${ARGN} ov_warnings)
  _ov_compile_syntax_only(${library}-header-check)
endfunction()

# Only whether the units of the object library `target` compile matters: the
# compiler stops once it has checked a unit, templates instantiated and
# warnings given (a sixth less work than compiling it to an object), and the
# launcher leaves the empty object the build expects in its place. The
# compiler cache keeps the outcome, warnings included, as it keeps an object.
function(_ov_compile_syntax_only target)
  target_compile_options(${target} PRIVATE -g0 -fsyntax-only)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
    "${PROJECT_SOURCE_DIR}/cmake/syntax-check-launcher.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

# The program libraries of one folder share its include/ (the colour
# specifications and the rest of the material-file layer, say): one header
# check per folder, made once the folder's CMakeLists.txt is read, linking
# every program library declared there.
function(_ov_add_program_header_check)
  get_property(libraries DIRECTORY PROPERTY OV_PROGRAM_LIBRARIES)
  list(REVERSE libraries)
  ov_add_header_check(${libraries})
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
# With the tests, its public headers are compiled on their own as those of
# the ov- libraries are (_ov_add_program_header_check).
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
  target_link_libraries(${name} PRIVATE ov_warnings ov_sanitizers PUBLIC ov_sanitizer_runtime)

  get_property(libraries DIRECTORY PROPERTY OV_PROGRAM_LIBRARIES)
  if(NOT libraries)
    cmake_language(DEFER CALL _ov_add_program_header_check)
  endif()
  set_property(DIRECTORY APPEND PROPERTY OV_PROGRAM_LIBRARIES ${name})
  ov_unity_build(${name})
endfunction()

# ov_add_tests(<library> SOURCES <files...> [LINK <libs...>] [LABELS <labels...>]
#              [DISPLAY] [ENVIRONMENT <VAR=value>...] [SHARDS <count>] [INTERNALS])
# One GoogleTest executable per call, named <library>-tests unless NAME is
# given. DISPLAY marks tests that need an X server: they get OV_TEST_DISPLAY
# as DISPLAY and the label "display"; the others run without a DISPLAY.
# ENVIRONMENT sets variables for the tests of this executable only.
# The tests link the shared library as a user does, so they reach its
# exported API only. INTERNALS is for tests of the private helpers in src/,
# which the shared library hides: they get a static copy of the library's
# objects instead (and must then not link a library that links this one).
#
# The executable is registered as a few ctest entries (shards), each running
# its share of the test cases through GoogleTest's own sharding
# (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), not one entry per test case:
# starting a sanitizer executable costs far more than most of its tests, so a
# few processes keep the cores busy at a fraction of the cost. SHARDS gives
# their number; by default it grows with the executable, one shard per
# OV_TEST_SOURCES_PER_SHARD test sources (counted once the folder's
# CMakeLists.txt is read, so sources added later count too), at most
# OV_TEST_MAX_SHARDS. The output of a failed shard names each failed test
# ("[  FAILED  ] Suite.Case") and, after a crash, the last "[ RUN      ]" line
# names the test that died. Tests whose names start with DISABLED_ stay off.
# RESOURCE_LOCK names resources outside the process (such as a property of
# the test display) that the shards must not use
# at the same time as other tests naming them. "display-pointer": real drags
# and popup menus grab the display's pointer, and two at once steal each
# other's events.
# LOCALES registers the whole set once per locale named ("C", "C.UTF-8"),
# each with LC_ALL and LANG set to it and the locale's name after the test's
# ("<test>-C", "<test>-C.UTF-8"), for tests whose results must not depend on
# the process's locale.
set(OV_TEST_SOURCES_PER_SHARD 12 CACHE STRING "Test sources per ctest entry of a test executable")
set(OV_TEST_MAX_SHARDS 8 CACHE STRING "Most ctest entries of one test executable")
function(ov_add_tests library)
  if(NOT OV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY;INTERNALS" "NAME;SHARDS" "SOURCES;LINK;LABELS;ENVIRONMENT;RESOURCE_LOCK;LOCALES"
    ${ARGN})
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
    GTest::gtest GTest::gtest_main GTest::gmock ov_warnings ov_sanitizers ov_keep_loaded_modules)
  target_compile_options(${exe} PRIVATE ${OV_TEST_COMPILE_OPTIONS})

  set(labels ${library} ${ARG_LABELS})
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_DISPLAY)
    list(APPEND labels display)
    list(APPEND environment "DISPLAY=${OV_TEST_DISPLAY}")
  endif()
  if(ARG_SHARDS AND NOT ARG_SHARDS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "ov_add_tests(${library}): SHARDS must be a positive count, not '${ARG_SHARDS}'")
  endif()
  set_target_properties(${exe} PROPERTIES
    OV_TEST_LABELS "${labels}"
    OV_TEST_ENVIRONMENT "${environment}"
    OV_TEST_SHARDS "${ARG_SHARDS}"
    OV_TEST_RESOURCE_LOCK "${ARG_RESOURCE_LOCK}"
    OV_TEST_LOCALES "${ARG_LOCALES}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _ov_register_test_shards [[${exe}]])")
  ov_unity_build(${exe})
endfunction()

# Registers the shards of a test executable of ov_add_tests.
function(_ov_register_test_shards exe)
  get_target_property(labels ${exe} OV_TEST_LABELS)
  get_target_property(environment ${exe} OV_TEST_ENVIRONMENT)
  get_target_property(shards ${exe} OV_TEST_SHARDS)
  if(NOT shards)
    get_target_property(sources ${exe} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
    list(LENGTH sources count)
    math(EXPR shards "(${count} + ${OV_TEST_SOURCES_PER_SHARD} - 1) / ${OV_TEST_SOURCES_PER_SHARD}")
    if(shards LESS 1)
      set(shards 1)
    elseif(shards GREATER OV_TEST_MAX_SHARDS)
      set(shards ${OV_TEST_MAX_SHARDS})
    endif()
  endif()
  get_target_property(locales ${exe} OV_TEST_LOCALES)
  if(NOT locales)
    # One set, in the environment ctest runs in.
    set(locales "inherited")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(locale IN LISTS locales)
    foreach(index RANGE ${last})
      if(shards EQUAL 1)
        set(test ${exe})
      else()
        math(EXPR number "${index} + 1")
        set(test "${exe}-${number}-of-${shards}")
      endif()
      set(test_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} ${environment})
      if(NOT locale STREQUAL "inherited")
        string(APPEND test "-${locale}")
        list(APPEND test_environment LC_ALL=${locale} LANG=${locale})
      endif()
      # GoogleTest's TempDir() for each entry a folder of its own in the build
      # folder: entries that run the same tests side by side (one per
      # locale) do not share files, and nothing is left in the system's
      # temporary folder.
      set(scratch "${CMAKE_CURRENT_BINARY_DIR}/test-scratch/${test}")
      file(MAKE_DIRECTORY "${scratch}")
      list(APPEND test_environment "TEST_TMPDIR=${scratch}/")
      add_test(NAME ${test} COMMAND ${exe})
      set_tests_properties(${test} PROPERTIES
        LABELS "${labels}"
        # ctest starts the most expensive entries first; the shards of a large
        # executable are the long ones, so they should not be left for last.
        COST ${shards}
        ENVIRONMENT "${test_environment}")
      get_target_property(lock ${exe} OV_TEST_RESOURCE_LOCK)
      if(lock)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${lock}")
      endif()
    endforeach()
  endforeach()
endfunction()

# ov_add_bench(<name> SOURCES <files...> LINK <libs...>)
# A benchmark program: built with the rest, never run as a test, so its own
# code is not instrumented (the libraries it links are).
# With OV_BENCH_COMPILE_ONLY (the test build) its units are only checked, as
# the header checks are, to show that they still compile: no code is made
# and nothing linked.
function(ov_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(OV_BENCH_COMPILE_ONLY)
    add_library(${name} OBJECT ${ARG_SOURCES})
    _ov_compile_syntax_only(${name})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} ov_warnings ov_sanitizer_runtime)
  target_compile_options(${name} PRIVATE ${OV_TEST_COMPILE_OPTIONS})
endfunction()

# ov_write_target_folders(<file>)
# Writes, for every target of the project, its folder and the include
# folders set on the target itself (not those it inherits from what it
# links), one line per target: name, source folder, binary folder and the
# include folders, separated by tabs. scripts/check-layers.py reads it to place
# each target in the order of the layers and to find a target that borrows
# another's include folder instead of linking it.
function(ov_write_target_folders file)
  set(lines "")
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(binary_dir ${target} BINARY_DIR)
      get_target_property(includes ${target} INCLUDE_DIRECTORIES)
      get_target_property(interface_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
      set(all_includes "")
      foreach(list_name includes interface_includes)
        if(${list_name})
          list(APPEND all_includes ${${list_name}})
        endif()
      endforeach()
      list(JOIN all_includes "|" all_includes)
      string(APPEND lines "${target}\t${source_dir}\t${binary_dir}\t${all_includes}\n")
    endforeach()
  endwhile()
  file(WRITE "${file}" "${lines}")
endfunction()
