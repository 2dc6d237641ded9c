# FindLcms2
# ---------
# Little CMS 2 as one imported target, Lcms2::Lcms2 (header folder and
# library), so that no user repeats find_path and find_library.
#
# Result variables: Lcms2_FOUND, Lcms2_VERSION (from LCMS_VERSION in lcms2.h),
# Lcms2_INCLUDE_DIR, Lcms2_LIBRARY.

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_Lcms2 QUIET lcms2)
endif()

find_path(Lcms2_INCLUDE_DIR NAMES lcms2.h HINTS ${PC_Lcms2_INCLUDE_DIRS})
find_library(Lcms2_LIBRARY NAMES lcms2 HINTS ${PC_Lcms2_LIBRARY_DIRS})

if(Lcms2_INCLUDE_DIR AND EXISTS "${Lcms2_INCLUDE_DIR}/lcms2.h")
  file(STRINGS "${Lcms2_INCLUDE_DIR}/lcms2.h" _lcms2_version_line
    REGEX "^#define[ \t]+LCMS_VERSION[ \t]+[0-9]+")
  if(_lcms2_version_line MATCHES "LCMS_VERSION[ \t]+([0-9])([0-9][0-9])")
    # 2160 stands for 2.16
    math(EXPR _lcms2_minor "${CMAKE_MATCH_2}")
    set(Lcms2_VERSION "${CMAKE_MATCH_1}.${_lcms2_minor}")
  endif()
  unset(_lcms2_version_line)
  unset(_lcms2_minor)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Lcms2
  REQUIRED_VARS Lcms2_LIBRARY Lcms2_INCLUDE_DIR
  VERSION_VAR Lcms2_VERSION)

if(Lcms2_FOUND AND NOT TARGET Lcms2::Lcms2)
  add_library(Lcms2::Lcms2 UNKNOWN IMPORTED)
  set_target_properties(Lcms2::Lcms2 PROPERTIES
    IMPORTED_LOCATION "${Lcms2_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Lcms2_INCLUDE_DIR}")
endif()

mark_as_advanced(Lcms2_INCLUDE_DIR Lcms2_LIBRARY)
