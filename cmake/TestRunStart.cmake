# As a test run starts (cmake -P, the setup of the fixture "KeptLogs"):
#   cmake -DKEPT_LOGS_DIR=<folder> -DTEST_TMP_DIR=<folder> -DTESTS_FILE=<list> -P TestRunStart.cmake
# clears the kept logs of the last run and makes each test's temporary folder (a
# test's TMPDIR must exist before it starts: xvfb-run makes its files there first).
foreach(var KEPT_LOGS_DIR TEST_TMP_DIR TESTS_FILE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TestRunStart.cmake: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${KEPT_LOGS_DIR})
file(STRINGS ${TESTS_FILE} tests)
foreach(test IN LISTS tests)
  file(MAKE_DIRECTORY ${TEST_TMP_DIR}/${test})
endforeach()
