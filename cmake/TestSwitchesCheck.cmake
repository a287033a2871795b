# Checks that the product as installed holds no test switch (cmake -P).
#   cmake -DBIN_DIR=<build's bin> -DINSTALL_TREE_SCRIPT=<installtree.cmake>
#         -DCONFIG_DIR=<client config> -DOUT_DIR=<scratch folder> -P TestSwitchesCheck.cmake
# Lays the product out with the run command's own script, reads the symbol table
# of the laid-out Tamsodesk and update (nm -C) and their bytes, and fails on any
# name of a test switch or any of their environment variables. The frame's host,
# never laid out, is read where it is built (BIN_DIR/tamsohost). The test variants
# in BIN_DIR are read the same way and must show them: the check sees what it
# looks for, and a stripped program (no symbols to judge) fails.

cmake_minimum_required(VERSION 3.24)

foreach(var BIN_DIR INSTALL_TREE_SCRIPT CONFIG_DIR OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TestSwitchesCheck: ${var} is not set")
  endif()
endforeach()
find_program(NM nm REQUIRED)

# What a test switch is called in a program's symbols and text.
set(hook_switches "ClientTestHook" "ModalBoxLog" "installTestSwitches")
set(client_switches ${hook_switches} "installClientProbes")
set(client_variables "TAMSO_TEST_HOOK" "TAMSO_TEST_MODALBOX_LOG")
set(update_switches "ScriptedPresses" "installTestSwitches")
set(update_variables "TAMSO_TEST_UPDATE_PRESS")
# The host's variant holds the client's hook switches (not the client's probes)
# and one of its own.
set(host_switches ${hook_switches} "installHostTestSwitches")
set(host_variables ${client_variables} "TAMSO_TEST_REPORT_INTERVALS")

# out_found: the switch names and variables found in the program.
function(switches_in program names variables out_found)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "TestSwitchesCheck: ${program} is missing")
  endif()
  execute_process(COMMAND ${NM} -C "${program}"
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "TestSwitchesCheck: nm failed on ${program}: ${errors}")
  endif()
  if(NOT listing MATCHES "[0-9a-fA-F]+ T main\n")
    message(FATAL_ERROR "TestSwitchesCheck: ${program} has no symbol table to judge")
  endif()
  set(found)
  foreach(name ${names})
    string(FIND "${listing}" "${name}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "${name}")
    endif()
  endforeach()
  file(STRINGS "${program}" texts REGEX "TAMSO_TEST_")
  foreach(variable ${variables})
    foreach(text ${texts})
      string(FIND "${text}" "${variable}" at)
      if(NOT at EQUAL -1)
        list(APPEND found "${variable}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out_found} "${found}" PARENT_SCOPE)
endfunction()

# The product, laid out as the run command lays it out.
set(version 0.0.0)
file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -DBIN_DIR=${BIN_DIR} -DOUT_DIR=${OUT_DIR} -DVERSION=${version}
                        -DCONFIG_DIR=${CONFIG_DIR} -P ${INSTALL_TREE_SCRIPT}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "TestSwitchesCheck: the layout failed: ${output}")
endif()

set(failures)
foreach(program client update host)
  if(program STREQUAL "client")
    set(file Tamsodesk)
  elseif(program STREQUAL "update")
    set(file update)
  else()
    set(file tamsohost)
  endif()
  if(program STREQUAL "host")
    set(product "${BIN_DIR}/${file}")
  else()
    set(product "${OUT_DIR}/${version}/${file}")
  endif()
  switches_in("${product}" "${${program}_switches}" "${${program}_variables}" found)
  if(found)
    list(JOIN found ", " names)
    list(APPEND failures "${product} holds ${names}")
  endif()
  switches_in("${BIN_DIR}/${file}_testvariant" "${${program}_switches}" "${${program}_variables}" found)
  foreach(expected ${${program}_switches} ${${program}_variables})
    if(NOT expected IN_LIST found)
      list(APPEND failures "${file}_testvariant does not show ${expected}: the check would not see it")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${OUT_DIR}")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Test switches where none may be:\n  ${text}")
endif()
message(STATUS "No test switch in the laid-out Tamsodesk and update, nor in tamsohost")
