# Unity builds.
#
# Most of the compile time of a source is the headers it includes (the
# standard library, Eigen, Boost, Qt, GoogleTest) and the templates they
# instantiate, not its own code: compiled one by one, the sources of a target
# parse the same headers again and again. Compiled a batch at a time in one
# translation unit, a library builds in about a third of the CPU time and a
# test program in about half.
#
# Every library and test program of the project takes part: ov_add_library,
# ov_add_program_library and ov_add_tests call ov_unity_build(<target>) (a
# target declared otherwise may call it itself). A source that does not
# build inside a batch (a file-local name that another source of the target
# defines too, or the macros of a C library such as Xlib) opts out with the
# source property SKIP_UNITY_BUILD_INCLUSION and is compiled on its own, as
# are generated sources and those with compile flags of their own. Before
# the build, test.sh runs scripts/check-unity-names.py over the batches
# written here: it names the file-local names that meet in one batch, with
# both files, rather than leaving them to a compile error in whichever
# source comes second.
#
# The batches are written here rather than by CMake's UNITY_BUILD, which
# includes each source by its absolute path: the compiler cache could then
# not share a batch between two checkouts in different folders (the unit's
# text and every __FILE__ in it would name the folder). These batches include
# their sources by paths relative to the batch, the same in every checkout
# that keeps its build folder at the same place inside it.
#
# 32 sources a batch cost about a seventh less compile CPU than 16 (the
# headers are parsed once instead of twice), while the largest unit still
# stays below 2.5 GB, so that two compiles fit a CI machine of 7 GB.

set(OV_UNITY_BATCH_SIZE 32 CACHE STRING
  "Sources compiled together in one unit by ov_unity_build (1: each on its own)")
set(OV_UNITY_TARGETS ".*" CACHE STRING
  "Regular expression of the targets whose sources are compiled in batches (the others one by one)")

# ov_unity_build(<target>)
function(ov_unity_build target)
  if(NOT TARGET ${target} OR OV_UNITY_BATCH_SIZE EQUAL 1)
    return()
  endif()
  if(NOT target MATCHES "${OV_UNITY_TARGETS}")
    return()
  endif()
  get_target_property(deferred ${target} OV_UNITY_BUILD)
  if(deferred)
    return()
  endif()
  set_target_properties(${target} PROPERTIES OV_UNITY_BUILD ON)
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

# True when `source` of the current folder can be compiled inside a batch:
# a C++ source of the project's own, without flags of its own.
function(_ov_unity_batchable source result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc)$" OR source MATCHES "^\\$<")
    return()
  endif()
  # A source that another target of the folder already batched is marked
  # as a header; it is batched here too.
  get_source_file_property(batched_elsewhere "${source}" OV_UNITY_BATCHED)
  foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_OPTIONS
      COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value "${source}" ${property})
    if(value AND NOT (property STREQUAL "HEADER_FILE_ONLY" AND batched_elsewhere))
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Splits `sources` (absolute paths of the current folder) into batches of at
# most OV_UNITY_BATCH_SIZE, and sets `result` to the names of the batches;
# _ov_unity_batch_<name> in the caller's scope lists the sources of each,
# sorted by path.
#
# Which sources share a batch is a question of their own paths, not of their
# positions in the target: each source has a hash of its path relative to the
# folder, and the batches are the leaves of a binary tree over the bits of
# those hashes, where a node is split in two by its next bit while it holds
# more sources than a batch may. Adding a source can then only split the
# batch it joins, and every other batch keeps its sources: two sources that
# define the same file-local name meet only in the change that adds or
# renames one of them, never in a change to some other file of the target
# (batches filled by position shifted all at once, and such a clash surfaced
# in files nobody had touched). Removing a source may merge its batch with
# the neighbouring one. A batch is named by its node's bits, so that it keeps
# its file and object while the others change.
#
# The price is fill: the halves of a split node hold what the hash gives
# them, so in a target of several batches a batch holds from a few sources
# to OV_UNITY_BATCH_SIZE, about two thirds of it on average (22 where filling
# by position gave 30; the tree has 137 batches instead of 129, each parsing
# the headers once more). The size stays a hard limit, and with it the
# memory of the largest unit.
function(_ov_unity_batches sources result)
  set(hex_bits 0000 0001 0010 0011 0100 0101 0110 0111 1000 1001 1010 1011 1100 1101 1110 1111)
  set(keyed "")
  foreach(source ${sources})
    # The path relative to the folder is the same in every checkout.
    file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${source}")
    string(MD5 hash "${relative}")
    # 32 bits of it are more than any target needs.
    string(SUBSTRING "${hash}" 0 8 hash)
    set(bits "")
    foreach(position RANGE 7)
      string(SUBSTRING "${hash}" ${position} 1 digit)
      math(EXPR digit "0x${digit}")
      list(GET hex_bits ${digit} digit_bits)
      string(APPEND bits "${digit_bits}")
    endforeach()
    list(APPEND keyed "${bits}|${source}")
  endforeach()

  set(names "")
  set(pending "_")
  while(pending)
    list(POP_FRONT pending node)
    string(SUBSTRING "${node}" 1 -1 prefix)
    set(members "")
    foreach(entry ${keyed})
      if(entry MATCHES "^${prefix}")
        string(REGEX REPLACE "^[01]*\\|" "" source "${entry}")
        list(APPEND members "${source}")
      endif()
    endforeach()
    list(LENGTH members count)
    string(LENGTH "${prefix}" depth)
    if(count GREATER OV_UNITY_BATCH_SIZE AND depth LESS 32)
      list(APPEND pending "${node}0" "${node}1")
    elseif(count GREATER 0)
      list(SORT members)
      set(_ov_unity_batch_${node} "${members}" PARENT_SCOPE)
      list(APPEND names "${node}")
    endif()
  endwhile()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Compiles the C++ sources of the target in batches that include them. The
# sources stay in the target as headers, so that its automatic moc still
# finds the classes they declare and the headers beside them.
function(_ov_write_unity_batches target)
  # A source that a target of the folder compiles on its own stays a source:
  # marked as a header, it would be left out of that target too (source
  # properties hold for the whole folder).
  get_directory_property(folder_targets BUILDSYSTEM_TARGETS)
  set(compiled_elsewhere "")
  foreach(other ${folder_targets})
    get_target_property(other_batched ${other} OV_UNITY_BUILD)
    get_target_property(other_sources ${other} SOURCES)
    if(other STREQUAL target OR other_batched OR NOT other_sources)
      continue()
    endif()
    foreach(source ${other_sources})
      if(NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        list(APPEND compiled_elsewhere "${source}")
      endif()
    endforeach()
  endforeach()

  get_target_property(sources ${target} SOURCES)
  set(batched "")
  foreach(source ${sources})
    _ov_unity_batchable("${source}" batchable)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    if(batchable AND NOT source IN_LIST compiled_elsewhere)
      list(APPEND batched "${source}")
    endif()
  endforeach()
  # Even a single source goes into a batch: another target of the folder may
  # have batched it already, which leaves it marked as a header.
  if(NOT batched)
    return()
  endif()

  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}-unity")
  _ov_unity_batches("${batched}" batch_names)
  set(batches "")
  foreach(name ${batch_names})
    set(content "")
    foreach(source ${_ov_unity_batch_${name}})
      file(RELATIVE_PATH relative "${folder}" "${source}")
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(batch "${folder}/unity${name}.cxx")
    # Rewritten only when its text changes, so that configuring again does
    # not rebuild the batch.
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
    list(APPEND batches "${batch}")
  endforeach()
  # A batch that was split or merged since the last configure leaves its file
  # behind; removed, it cannot mislead whoever reads the folder.
  file(GLOB written "${folder}/unity*.cxx")
  foreach(stale ${written})
    if(NOT stale IN_LIST batches)
      file(REMOVE "${stale}")
    endif()
  endforeach()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON OV_UNITY_BATCHED ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()
