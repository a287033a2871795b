# Configures small projects with the build helpers: a program that links a library's
# test build and, through another library, the shared library too must stop the
# configure step; the same program without that second link configures. The same for
# a static part of a library that a program links in besides the library.
#   cmake -DHELPERS=<cmake folder> -DWORK_DIR=<scratch> -DGENERATOR=<generator> -P SingleCopy.cmake

cmake_minimum_required(VERSION 3.24)

file(REMOVE_RECURSE ${WORK_DIR})

function(configure_fixture name program_links out_result out_output)
  set(src ${WORK_DIR}/${name}/src)
  file(WRITE ${src}/engine/src/engine.cpp "int engine() { return 1; }\n")
  file(WRITE ${src}/user.cpp "int engine();\nint user() { return engine(); }\n")
  file(WRITE ${src}/main.cpp "int engine();\nint main() { return engine(); }\n")
  file(WRITE ${src}/CMakeLists.txt "cmake_minimum_required(VERSION 3.16)
project(fixture LANGUAGES CXX)
include(${HELPERS}/Tamso.cmake)
include(${HELPERS}/Layers.cmake)
add_subdirectory(engine)
add_library(user SHARED user.cpp)
target_link_libraries(user PRIVATE engine)
add_executable(tool main.cpp)
target_link_libraries(tool PRIVATE ${program_links})
tamso_check_single_copies()
")
  file(WRITE ${src}/engine/CMakeLists.txt "tamso_add_library(engine TEST_BUILD)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/${name}/build -G ${GENERATOR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
configure_fixture(two-copies "engine_testbuild;user" result output)
if(result EQUAL 0)
  list(APPEND failures "a program with two copies of engine configured")
elseif(NOT output MATCHES "tool links both engine and its test build")
  list(APPEND failures "two copies stopped the configure step for another reason:\n${output}")
endif()

configure_fixture(one-copy "engine_testbuild" result output)
if(NOT result EQUAL 0)
  list(APPEND failures "a program with one copy of engine did not configure:\n${output}")
endif()

# A static part of a library (TAMSO_STATIC_PART_OF) that a program links in itself:
# with the library too (through another library) it would hold the part twice.
function(configure_part_fixture name program_links out_result out_output)
  set(src ${WORK_DIR}/${name}/src)
  file(WRITE ${src}/base/part.cpp "int part() { return 1; }\n")
  file(WRITE ${src}/base/src/base.cpp "int part();\nint base() { return part(); }\n")
  file(WRITE ${src}/user.cpp "int base();\nint user() { return base(); }\n")
  file(WRITE ${src}/main.cpp "int part();\nint main() { return part(); }\n")
  file(WRITE ${src}/CMakeLists.txt "cmake_minimum_required(VERSION 3.16)
project(fixture LANGUAGES CXX)
include(${HELPERS}/Tamso.cmake)
include(${HELPERS}/Layers.cmake)
add_subdirectory(base)
add_library(user SHARED user.cpp)
target_link_libraries(user PRIVATE base)
add_executable(tool main.cpp)
target_link_libraries(tool PRIVATE ${program_links})
tamso_check_single_copies()
")
  file(WRITE ${src}/base/CMakeLists.txt "add_library(part STATIC part.cpp)
set_property(TARGET part PROPERTY TAMSO_STATIC_PART_OF base)
tamso_add_library(base PRIVATE_LINKS part)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/${name}/build -G ${GENERATOR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

configure_part_fixture(part-twice "part;user" result output)
if(result EQUAL 0)
  list(APPEND failures "a program holding a static part twice configured")
elseif(NOT output MATCHES "tool holds part twice")
  list(APPEND failures "a static part held twice stopped the configure step for another reason:\n${output}")
endif()

configure_part_fixture(part-once "part" result output)
if(NOT result EQUAL 0)
  list(APPEND failures "a program holding a static part once did not configure:\n${output}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  string(REPLACE ";" "\n" shown "${failures}")
  message(FATAL_ERROR "${shown}")
endif()
message(STATUS "Two copies of a library, or of a static part of one, stop the configure step; one does not")
