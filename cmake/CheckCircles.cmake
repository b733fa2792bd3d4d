cmake_minimum_required(VERSION 3.20)
# Fails when files of ours include each other in a circle. A file here is a
# header with its source (app/Tasks.h and app/Tasks.cpp are one file): when
# the source of A includes B and B's source includes A, neither can be
# understood, tested or changed without the other.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckCircles.cmake
set(folders utility backup app skin controls chrome screens program cli tools)

# Circles known and not untangled yet: a circle passes while every file in it
# is listed here, so none grows and no new one forms. Drop a file from the
# list once it is out of its circle.
set(untangling)

# A file's name: its path below the repository without the extension.
function(unit_of path out)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${path})
  string(REGEX REPLACE "\\.[^./]+$" "" unit "${rel}")
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

# Every header of ours, found by the last part of its name (they differ).
set(units "")
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h)
  foreach(header ${found})
    get_filename_component(base ${header} NAME)
    unit_of(${header} unit)
    set("header_${base}" "${unit}")
  endforeach()
endforeach()

# The files each file includes.
foreach(folder ${folders})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.c)
  foreach(source ${sources})
    unit_of(${source} from)
    list(APPEND units "${from}")
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      get_filename_component(base "${name}" NAME)
      set(to "${header_${base}}")
      if(to AND NOT to STREQUAL from)
        list(APPEND "uses_${from}" "${to}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

# The files each file reaches through its includes, directly or not.
foreach(unit ${units})
  set(reached "")
  set(queue ${uses_${unit}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST reached)
      list(APPEND reached "${next}")
      list(APPEND queue ${uses_${next}})
    endif()
  endwhile()
  set("reaches_${unit}" "${reached}")
endforeach()

# A circle: the files that reach one file and are reached by it.
set(circles 0)
set(reported "")
foreach(unit ${units})
  if(unit IN_LIST reported OR NOT unit IN_LIST reaches_${unit})
    continue()
  endif()
  set(circle "${unit}")
  foreach(other ${reaches_${unit}})
    if(NOT other STREQUAL unit AND unit IN_LIST reaches_${other})
      list(APPEND circle "${other}")
    endif()
  endforeach()
  list(SORT circle)
  list(APPEND reported ${circle})
  string(REPLACE ";" " <-> " shown "${circle}")
  set(known TRUE)
  foreach(member ${circle})
    if(NOT member IN_LIST untangling)
      set(known FALSE)
    endif()
  endforeach()
  if(known)
    message("known circle, still to untangle: ${shown}")
  else()
    message("circle of includes: ${shown}")
    math(EXPR circles "${circles} + 1")
  endif()
endforeach()

if(circles GREATER 0)
  message(FATAL_ERROR "${circles} circle(s) of files that include each other: move what both sides need "
                      "into a file below them, or hand it down as a parameter")
endif()
