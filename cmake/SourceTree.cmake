# bq_collect_sources(<var> ROOT <dir> DIRS <subdir>...)
# bq_collect_sources(<var> ROOT <dir> RECURSE)
#
# Globs the C++ sources of one target from the folders it is made of, and fails the configure step
# when a source file sits where no target would build it (a stray .cpp in an unknown folder, or a
# source with another extension), so a new file is never silently left out of the build.
# "." names the root folder itself. Headers may live anywhere in the listed folders. RECURSE takes
# every .cpp below the root (the test suite, whose folders mirror the tree) and checks only the
# extensions.
include_guard(GLOBAL)

function(bq_collect_sources var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RECURSE" "ROOT" "DIRS")
  set(sources "")
  set(allowed "")
  if(arg_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${arg_ROOT}/*.cpp")
  endif()
  foreach(dir IN LISTS arg_DIRS)
    if(dir STREQUAL ".")
      set(path "${arg_ROOT}")
    else()
      set(path "${arg_ROOT}/${dir}")
    endif()
    file(GLOB found CONFIGURE_DEPENDS "${path}/*.cpp")
    list(APPEND sources ${found})
    list(APPEND allowed "${path}")
  endforeach()

  file(GLOB_RECURSE every CONFIGURE_DEPENDS "${arg_ROOT}/*.cpp" "${arg_ROOT}/*.cc" "${arg_ROOT}/*.cxx"
       "${arg_ROOT}/*.c++" "${arg_ROOT}/*.c")
  set(stray "")
  foreach(file IN LISTS every)
    get_filename_component(dir "${file}" DIRECTORY)
    get_filename_component(ext "${file}" LAST_EXT)
    if(NOT ext STREQUAL ".cpp" OR (NOT arg_RECURSE AND NOT dir IN_LIST allowed))
      file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${file}")
      list(APPEND stray "${shown}")
    endif()
  endforeach()
  if(stray)
    list(JOIN stray "\n  " shown)
    message(FATAL_ERROR "Source files outside the folders this target is built from "
            "(add the folder to its bq_collect_sources call, or rename to .cpp):\n  ${shown}")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
