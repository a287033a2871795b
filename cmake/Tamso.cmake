# Helpers shared by every target of the project.
include(GenerateExportHeader)

# A private runtime folder for Qt under test (Qt refuses a world-readable one).
set(TAMSO_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${TAMSO_TEST_RUNTIME_DIR})
file(CHMOD ${TAMSO_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(TAMSO_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_BACKEND=software"
  "QTWEBENGINE_DISABLE_SANDBOX=1"
  "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu --disable-background-networking --disable-component-update --no-first-run"
  "XDG_RUNTIME_DIR=${TAMSO_TEST_RUNTIME_DIR}"
  "QT_LOGGING_RULES=qt.webenginecontext.debug=false"
)

# tamso_add_library(<name> [SOURCES ...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A shared library with its own export header <name>_export.h (macro <NAME>_EXPORT).
# Without SOURCES it takes every file under src/ and include/ (and resources/*.qrc).
function(tamso_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.qrc)
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  string(TOLOWER ${name} lower)
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h)
  target_include_directories(${name} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${CMAKE_CURRENT_BINARY_DIR}/export)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt5::Core ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# tamso_add_test(<name> SOURCES ... [LINKS ...] [XVFB] [TIMEOUT s])
# One Qt Test executable per unit, run headless under CTest.
function(tamso_add_test name)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test testsupport ${ARG_LINKS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    set(env ${TAMSO_TEST_ENVIRONMENT})
    list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}>)
    set(env ${TAMSO_TEST_ENVIRONMENT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# tamso_add_benchmark(<name> SOURCES ... [LINKS ...])
function(tamso_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
