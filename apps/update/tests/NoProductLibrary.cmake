# Checks that the updater loads no shared library of the product (cmake -P): it runs
# from a copy in the client's "temp" folder, where none of them are.
#   cmake -DPROGRAM=<the updater> -DLIBRARY_DIR=<folder of the product's libraries>
#         -P NoProductLibrary.cmake
# Fails on a library that the program's dynamic section names (NEEDED) and that
# the product's library folder holds.

cmake_minimum_required(VERSION 3.24)

if(NOT PROGRAM OR NOT LIBRARY_DIR)
  message(FATAL_ERROR "NoProductLibrary: give -DPROGRAM=<file> and -DLIBRARY_DIR=<folder>")
endif()
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(found)
foreach(entry ${entries})
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" name "${entry}")
  if(EXISTS "${LIBRARY_DIR}/${name}")
    list(APPEND found ${name})
  endif()
endforeach()
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "no library named in ${PROGRAM}: is it a dynamic program?")
endif()
if(found)
  message(FATAL_ERROR "${PROGRAM} loads libraries of the product: ${found}")
endif()
message(STATUS "${count} libraries needed, none of the product's")
