# Runs the layer checker over small made-up trees: a clean one passes, and each
# planted offence fails with a message naming the offending file (cmake -P).
#   cmake -DCHECKER=<LayerCheck.cmake> -DWORK_DIR=<scratch folder> -P PlantedOffences.cmake

cmake_minimum_required(VERSION 3.24)

file(REMOVE_RECURSE ${WORK_DIR})

# Two base libraries, an engine library above them and a component above that.
# The component links the engine library (and through it one base); the engine's
# test links the engine's test build.
set(MAP_TEXT [=[
set(UNITS platform/base platform/other libs/engine components/widget)
set("RANK_platform/base" 1)
set("LAYER_platform/base" "platform")
set("RANK_platform/other" 1)
set("LAYER_platform/other" "platform")
set("RANK_libs/engine" 2)
set("LAYER_libs/engine" "libraries")
set("RANK_components/widget" 3)
set("LAYER_components/widget" "components")
set("DEPS_libs/engine" platform/base)
set("TEST_DEPS_libs/engine" platform/base)
set("TEST_PRIVATE_libs/engine" libs/engine)
set("LINKS_libs/engine" platform/base)
set("DEPS_components/widget" libs/engine platform/base)
set("LINKS_components/widget" libs/engine)
]=])

function(write path text)
  file(WRITE ${TREE}/${path} "${text}\n")
endfunction()

# A fresh clean tree under WORK_DIR/<name>.
function(clean_tree name)
  set(TREE ${WORK_DIR}/${name} PARENT_SCOPE)
  set(TREE ${WORK_DIR}/${name})
  write(map.cmake "${MAP_TEXT}")
  write(platform/base/include/base.h "#pragma once")
  write(platform/base/src/base.cpp "#include \"base.h\"")
  write(platform/other/include/other.h "#pragma once")
  write(libs/engine/include/engine.h "#pragma once\n#include \"base.h\"")
  write(libs/engine/src/engineimpl.h "#pragma once\n#include \"engine.h\"")
  write(libs/engine/src/engine.cpp "#include \"engineimpl.h\"\n#include <QString>\n#include \"engine_export.h\"")
  write(libs/engine/tests/tst_engine.cpp "#include \"engineimpl.h\"\n#include \"tst_engine.moc\"")
  write(components/widget/include/widget.h "#pragma once\n#include \"engine.h\"")
  write(components/widget/src/widget.cpp "#include \"widget.h\"\n#include \"base.h\"")
endfunction()

function(run_checker tree out_result out_output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMAP=${tree}/map.cmake -DROOT=${tree} -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures)

# Plants `text` as `path` into a clean tree; the check must fail naming `path`.
function(expect_offence name path text expected_reason)
  clean_tree(${name})
  write(${path} "${text}")
  run_checker(${TREE} result output)
  if(result EQUAL 0)
    set(failures "${failures}\n${name}: the check passed" PARENT_SCOPE)
  elseif(NOT output MATCHES "${path}: includes" OR NOT output MATCHES "${expected_reason}")
    set(failures "${failures}\n${name}: the message does not name ${path} (${expected_reason}):\n${output}" PARENT_SCOPE)
  endif()
endfunction()

clean_tree(clean)
run_checker(${TREE} result output)
if(NOT result EQUAL 0)
  list(APPEND failures "clean tree: the check failed:\n${output}")
endif()

expect_offence(upward platform/base/src/base.cpp "#include \"engine.h\"" "above 'platform'")
expect_offence(upward-from-public-header libs/engine/include/engine.h "#pragma once\n#include \"widget.h\"" "above 'libraries'")
expect_offence(private-folder components/widget/src/widget.cpp "#include \"engineimpl.h\"" "private header of libs/engine")
expect_offence(private-by-path components/widget/src/widget.cpp "#include \"../../../libs/engine/src/engineimpl.h\"" "private header of libs/engine")
expect_offence(up-by-path platform/base/src/base.cpp "#include \"../../../components/widget/include/widget.h\"" "above 'platform'")
expect_offence(not-linked platform/base/src/base.cpp "#include \"other.h\"" "which platform/base does not link")

# A link that goes up a layer is an offence too.
clean_tree(link-up)
file(APPEND ${TREE}/map.cmake "set(\"LINKS_platform/base\" components/widget)\n")
run_checker(${TREE} result output)
if(result EQUAL 0 OR NOT output MATCHES "platform/base links components/widget")
  list(APPEND failures "link-up: not reported:\n${output}")
endif()

# A folder with its own CMakeLists.txt that the build did not configure (the
# benchmarks of a build without them) is left out, its links being unknown there;
# once configured, it is judged.
clean_tree(unconfigured)
write(libs/engine/bench/CMakeLists.txt "")
write(libs/engine/bench/engine_bench.cpp "#include \"widget.h\"")
file(APPEND ${TREE}/map.cmake "set(CONFIGURED_DIRS . libs/engine)\n")
run_checker(${TREE} result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "1 in folders this build did not configure left out")
  list(APPEND failures "unconfigured: the folder was judged or not reported as left out:\n${output}")
endif()
file(APPEND ${TREE}/map.cmake "list(APPEND CONFIGURED_DIRS libs/engine/bench)\n")
run_checker(${TREE} result output)
if(result EQUAL 0 OR NOT output MATCHES "libs/engine/bench/engine_bench.cpp: includes")
  list(APPEND failures "configured: the offence in libs/engine/bench was not reported:\n${output}")
endif()

# The classroom kit and a component deriving from it: the component links the kit.
# A kit source never includes the component's header, and the rule holds even
# when a map says the kit links it.
function(kit_tree name)
  clean_tree(${name})
  set(TREE ${TREE} PARENT_SCOPE)
  file(APPEND ${TREE}/map.cmake [=[
list(APPEND UNITS components/classkit components/stagecast)
set("RANK_components/classkit" 3)
set("LAYER_components/classkit" "components")
set("RANK_components/stagecast" 3)
set("LAYER_components/stagecast" "components")
set("NEVER_components/classkit" components/stagecast)
set("DEPS_components/classkit" libs/engine platform/base)
set("LINKS_components/classkit" libs/engine)
set("DEPS_components/stagecast" components/classkit libs/engine platform/base)
set("LINKS_components/stagecast" components/classkit libs/engine)
]=])
  write(components/classkit/include/kit.h "#pragma once\n#include \"engine.h\"")
  write(components/classkit/src/kit.cpp "#include \"kit.h\"")
  write(components/stagecast/include/driver.h "#pragma once\n#include \"kit.h\"")
  write(components/stagecast/src/driver.cpp "#include \"driver.h\"")
endfunction()

kit_tree(kit-clean)
run_checker(${TREE} result output)
if(NOT result EQUAL 0)
  list(APPEND failures "kit-clean: the check failed:\n${output}")
endif()
foreach(linked FALSE TRUE)
  kit_tree(kit-includes-stagecast-${linked})
  if(linked)
    file(APPEND ${TREE}/map.cmake "list(APPEND \"DEPS_components/classkit\" components/stagecast)\n")
  endif()
  write(components/classkit/src/kit.cpp "#include \"kit.h\"\n#include \"driver.h\"")
  run_checker(${TREE} result output)
  if(result EQUAL 0 OR NOT output MATCHES "components/classkit/src/kit.cpp: includes \"driver.h\", a header of components/stagecast, which components/classkit never includes")
    list(APPEND failures "kit-includes-stagecast (map links it: ${linked}): not reported:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "The layer check missed planted offences:${failures}")
endif()
message(STATUS "Every planted offence was reported")
