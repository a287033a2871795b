# Helpers shared by every target of the project.
include(GenerateExportHeader)

# Test builds link whole archives ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>) and the checks
# iterate zipped lists: both came with CMake 3.24 (Debian 12 has 3.25).
if(CMAKE_VERSION VERSION_LESS 3.24)
  message(FATAL_ERROR "The build helpers need CMake 3.24 or later, this is ${CMAKE_VERSION}")
endif()

set(TAMSO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Every test's timeout is multiplied by this (scripts/sanitize raises it).
set(TAMSO_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Factor applied to every test's timeout")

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

# tamso_add_library(<name> [SOURCES ...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...] [TEST_BUILD])
# A shared library with its own export header <name>_export.h (macro <NAME>_EXPORT).
# Without SOURCES it takes every file under src/ and include/ (and resources/*.qrc).
#
# Links are private: PUBLIC_LINKS names only what the headers in include/ need
# (Qt5::Core included: it is not added for you); everything else is a PRIVATE_LINK.
#
# TEST_BUILD: the sources are compiled once, into <name>_objects, and linked twice:
# into the shared library, which exports only what carries <NAME>_EXPORT, and into
# <name>_testbuild, which a test or benchmark links instead of <name> to reach the
# private classes under src/ (its include path has src/, its objects are linked
# whole). A program links one of the two, never both (checked at configure time).
# With TEST_BUILD the compiling happens in <name>_objects: extra include folders or
# definitions go there (target_include_directories(<name>_objects PRIVATE ...)).
function(tamso_add_library name)
  cmake_parse_arguments(ARG "TEST_BUILD" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tamso_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.qrc)
  endif()
  string(TOLOWER ${name} lower)
  string(TOUPPER ${name} upper)
  set(public_includes ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_BINARY_DIR}/export)
  set(private_includes ${CMAKE_CURRENT_SOURCE_DIR}/src)

  if(ARG_TEST_BUILD)
    # The sources compile once, into a static archive of position-independent code
    # (its own target, so Qt's generated sources are surely in it); the shared
    # library is that archive linked whole, and tests link the same archive.
    add_library(${name}_objects STATIC ${ARG_SOURCES})
    # The objects end up in the shared library: they export as its own code does.
    target_compile_definitions(${name}_objects PRIVATE ${name}_EXPORTS)
    target_include_directories(${name}_objects PUBLIC ${public_includes} PRIVATE ${private_includes})
    target_link_libraries(${name}_objects PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    set_target_properties(${name}_objects PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(shared_stub ${CMAKE_CURRENT_BINARY_DIR}/${lower}_shared.cpp)
    if(NOT EXISTS ${shared_stub})
      file(WRITE ${shared_stub} "// ${name}'s code comes whole from ${name}_objects.\n")
    endif()
    add_library(${name} SHARED ${shared_stub})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
    # Whole: nothing that registers itself at load (resources, commands) is dropped.
    add_library(${name}_testbuild INTERFACE)
    # The private headers may include forms the objects' build generated (ui_*.h).
    target_include_directories(${name}_testbuild INTERFACE ${public_includes} ${private_includes}
      ${CMAKE_CURRENT_BINARY_DIR}/${name}_objects_autogen/include)
    target_link_libraries(${name}_testbuild INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>"
      ${ARG_PUBLIC_LINKS} ${ARG_PRIVATE_LINKS})
    set_property(TARGET ${name}_testbuild PROPERTY TAMSO_TESTBUILD_OF ${name})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${private_includes})
  endif()

  # A call from the library to its own exported function binds inside the library when
  # it is linked, not through a symbol lookup by the dynamic loader at start (the loader
  # walks every library of the process for each). The programs are position independent,
  # so a function still has one address everywhere (signals compare by it).
  target_link_options(${name} PRIVATE LINKER:-Bsymbolic-functions)

  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h)
  target_include_directories(${name} PUBLIC ${public_includes})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# tamso_add_exports_test(<library> ALLOW <name>... [FOREIGN <namespace>...])
# tamso_add_exports_test(<library> DISJOINT_FROM <library>... [NAME <test>])
# A test that reads the dynamic symbol table of the built library. With ALLOW it
# fails on any symbol whose outermost class or namespace is not one of the names
# allowed; FOREIGN names the namespaces of other libraries' interfaces that the
# library's classes derive from (their type information, copied in by the compiler,
# passes). With DISJOINT_FROM it fails on a class or namespace that the library
# exports under the same name as one of the other libraries. The test is
# <library>_exports unless NAME gives another (a library with both checks).
function(tamso_add_exports_test library)
  cmake_parse_arguments(ARG "" "NAME" "ALLOW;FOREIGN;DISJOINT_FROM" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${library}_exports)
  endif()
  string(REPLACE ";" "," allowed "${ARG_ALLOW}")
  string(REPLACE ";" "," foreign "${ARG_FOREIGN}")
  set(others)
  foreach(other ${ARG_DISJOINT_FROM})
    list(APPEND others $<TARGET_FILE:${other}>)
  endforeach()
  string(REPLACE ";" "," others "${others}")
  add_test(NAME ${ARG_NAME}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${library}> -DALLOW=${allowed} -DFOREIGN=${foreign}
            -DDISJOINT_FROM=${others} -P ${TAMSO_CMAKE_DIR}/ExportsCheck.cmake)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 60)
endfunction()

# Every test's log files are kept here for the secret scan that ends the suite
# (tests/support/keptlogs.h): the fixture "KeptLogs" clears the folder first and
# scans it last, in any run of ctest, whole or -R, -j or not.
set(TAMSO_KEPT_LOGS_DIR ${CMAKE_BINARY_DIR}/kept-logs)

# Each test's own temporary folder (its TMPDIR): what a test or a program it starts
# keeps there (the single-instance locks and their sockets, the browser's download
# staging, xvfb-run's files) never meets another test's, another build's or the
# user's. Made here and again as a run starts (fixture "KeptLogs").
set(TAMSO_TEST_TMP_DIR ${CMAKE_BINARY_DIR}/test-tmp)

# The test programs' own code. Nearly all of a test source's compile time goes to
# <QtTest> (all of QtCore with it) and to optimising code that runs once: every test
# program starts from one precompiled header, made once by tamso_test_pch (every test
# compiles with the same Qt modules' definitions and options, which GCC checks before
# it takes the header), and the test sources are optimised at -O1 in release builds.
# The product code a test links is built as the product is; a product source compiled
# into a test keeps the build type's level and its own headers.
option(TAMSO_TEST_PCH "Compile every test program from one precompiled header (GCC)" ON)
set(TAMSO_TEST_OPTIMIZE -O1 CACHE STRING "Optimisation of the test sources' own code in release builds")
set(TAMSO_TEST_PCH_HEADERS <QtTest> <QSignalSpy> <QTemporaryDir> <functional> <memory> <string> <vector> <map>)
set(TAMSO_TEST_USE_PCH OFF)
if(TAMSO_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TAMSO_TEST_USE_PCH ON)
endif()
string(REGEX MATCH "-O[0-3sgz]?" TAMSO_RELEASE_OPTIMIZE "${CMAKE_CXX_FLAGS_RELEASE}")

# The test programs link with lld where it is installed: a few tenths of a second for
# a test program that the default linker takes one to two seconds for. The product's
# programs and libraries keep the default linker and its packed relocations (lld 14
# does not pack them; a test program does not need them).
include(CheckLinkerFlag)
option(TAMSO_TEST_LLD "Link the test programs with lld when it is installed" ON)
set(TAMSO_TEST_USE_LLD OFF)
if(TAMSO_TEST_LLD)
  check_linker_flag(CXX -fuse-ld=lld TAMSO_HAVE_LLD)
  if(TAMSO_HAVE_LLD)
    set(TAMSO_TEST_USE_LLD ON)
  endif()
endif()

# tamso_test_pch(): the program that owns the test programs' precompiled header. It
# is a program linking what every test links, so its compile options (-fPIE, the Qt
# definitions) are those of the tests.
function(tamso_test_pch)
  if(NOT TAMSO_TEST_USE_PCH)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/tamso_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Owns the precompiled header every test program starts from.\nint main() { return 0; }\n")
  endif()
  add_executable(tamso_test_pch ${source})
  set_target_properties(tamso_test_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(tamso_test_pch PRIVATE Qt5::Test Qt5::Widgets Qt5::Network)
  _tamso_test_code_options(tamso_test_pch)
  target_precompile_headers(tamso_test_pch PRIVATE ${TAMSO_TEST_PCH_HEADERS})
endfunction()

function(_tamso_test_code_options target)
  if(TAMSO_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:${TAMSO_TEST_OPTIMIZE}>)
  endif()
  if(TAMSO_TEST_USE_LLD)
    get_target_property(options ${target} LINK_OPTIONS)
    if(options)
      list(REMOVE_ITEM options LINKER:-z,pack-relative-relocs)
      set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    endif()
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()

# tamso_add_test(<name> SOURCES ... [LINKS ...] [XVFB] [TIMEOUT s])
# One Qt Test executable per unit, run headless under CTest; with XVFB on a
# virtual display of its own, counted as two processors.
function(tamso_add_test name)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test testsupport keptlogs_start ${ARG_LINKS})
  _tamso_test_code_options(${name})
  if(TAMSO_TEST_USE_PCH)
    target_precompile_headers(${name} REUSE_FROM tamso_test_pch)
    # Loading the header costs about two seconds; the test's generated moc source is
    # most often empty (its sources include their own .moc).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(path MATCHES "\\.(c|cpp|cc)$" AND NOT relative MATCHES "(^|/)tests/")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
        COMPILE_OPTIONS "$<$<CONFIG:Release>:${TAMSO_RELEASE_OPTIMIZE}>")
    endif()
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Instrumented builds (scripts/sanitize) run several times slower.
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TAMSO_TEST_TIMEOUT_FACTOR}")
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    set(env ${TAMSO_TEST_ENVIRONMENT})
    list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}>)
    set(env ${TAMSO_TEST_ENVIRONMENT})
  endif()
  list(APPEND env "TAMSO_KEPT_LOGS=${TAMSO_KEPT_LOGS_DIR}" "TAMSO_TEST_NAME=${name}"
                  "TMPDIR=${TAMSO_TEST_TMP_DIR}/${name}")
  file(MAKE_DIRECTORY ${TAMSO_TEST_TMP_DIR}/${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" FIXTURES_REQUIRED KeptLogs)
  if(ARG_XVFB)
    # A virtual display and the program it shows take two processors between them.
    set_tests_properties(${name} PROPERTIES PROCESSORS 2)
  endif()
  set_property(GLOBAL APPEND PROPERTY TAMSO_KEPT_LOG_TESTS ${name})
endfunction()

# tamso_add_benchmark(<name> SOURCES ... [LINKS ...])
function(tamso_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# tamso_image_bundle(<name> <cpp variable> (<resource prefix> <list file>)...)
# Draws the images each list names under its prefix from the icon theme
# (TAMSO_ICON_THEME_DIR), as the table resources/imagebundle/icons.txt says,
# with our own generator (resources/imagebundle), and compiles them into a
# resource source, qrc_<name>.cpp in the calling folder's build folder, whose
# path lands in <cpp variable>. Linked in whole, the bundle registers itself.
# Beside the .qrc, sources.tsv names each image's icon file and where it lies.
function(tamso_image_bundle name cpp_variable)
  set(bundle_dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(bundle_qrc ${bundle_dir}/${name}.qrc)
  set(bundle_cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  # The list files are the arguments after each prefix.
  set(lists)
  set(arguments ${ARGN})
  list(LENGTH arguments count)
  if(count LESS 2 OR count MATCHES "[13579]$")
    message(FATAL_ERROR "tamso_image_bundle(${name}): give (<resource prefix> <list file>) pairs")
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE 1 ${last} 2)
    list(GET arguments ${index} list_file)
    list(APPEND lists ${list_file})
  endforeach()
  add_custom_command(
    OUTPUT ${bundle_qrc}
    COMMAND imagebundlegen ${bundle_dir} ${bundle_qrc} ${TAMSO_ICON_THEME_DIR} ${TAMSO_ICON_TABLE} ${ARGN}
    DEPENDS imagebundlegen ${lists} ${TAMSO_ICON_TABLE}
    COMMENT "Drawing the images of ${name}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${bundle_cpp}
    COMMAND Qt5::rcc --name ${name} --output ${bundle_cpp} ${bundle_qrc}
    DEPENDS ${bundle_qrc}
    VERBATIM)
  set_source_files_properties(${bundle_cpp} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON SKIP_AUTORCC ON)
  set(${cpp_variable} ${bundle_cpp} PARENT_SCOPE)
endfunction()

# tamso_write_kept_log_tests(<file>)
# Writes the name of every test of tamso_add_test, one a line: called once the whole
# tree is configured (deferred), for the secret scan to tell a whole suite run.
function(tamso_write_kept_log_tests file)
  get_property(tests GLOBAL PROPERTY TAMSO_KEPT_LOG_TESTS)
  list(JOIN tests "\n" text)
  file(GENERATE OUTPUT ${file} CONTENT "${text}\n")
endfunction()
