# Fails when a shared library exports a symbol outside the names allowed (cmake -P).
#   cmake -DLIBRARY=<path of the .so> -DALLOW=<name>,... [-DFOREIGN=<namespace>,...]
#         -P ExportsCheck.cmake
# Reads the dynamic symbol table (nm -D --defined-only -C) and judges each symbol
# by its outermost class or namespace: "Mediabridge::GetInstance()" and "vtable for
# AvCallback" pass with Mediabridge and AvCallback allowed; "mediabridge::LogManager::
# instance()" does not. Passing too, as they belong to no library of ours: template
# code of the standard library that the compiler emits as weak symbols (std::,
# __gnu_cxx::), the linker's own markers, and the type information of the FOREIGN
# namespaces' interfaces, which the compiler copies into every library whose classes
# derive from them.

cmake_minimum_required(VERSION 3.16)

if(NOT LIBRARY OR NOT ALLOW)
  message(FATAL_ERROR "ExportsCheck: give -DLIBRARY=<file> and -DALLOW=<names>")
endif()
string(REPLACE "," ";" allowed "${ALLOW}")
list(APPEND allowed std __gnu_cxx)
string(REPLACE "," ";" foreign "${FOREIGN}")
set(linker_markers __bss_start _edata _end _init _fini)

find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(offending)
set(count 0)
foreach(line ${lines})
  # "<address> <type> <name>"; absolute symbols (type A) are version tags.
  if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  if(type STREQUAL "A")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(name IN_LIST linker_markers)
    continue()
  endif()
  set(bare "${name}")
  set(type_information FALSE)
  foreach(prefix "typeinfo name for " "typeinfo for " "vtable for " "VTT for " "construction vtable for "
                 "guard variable for " "non-virtual thunk to " "virtual thunk to ")
    string(FIND "${bare}" "${prefix}" at)
    if(at EQUAL 0)
      string(LENGTH "${prefix}" skip)
      string(SUBSTRING "${bare}" ${skip} -1 bare)
      if(prefix MATCHES "^typeinfo")
        set(type_information TRUE)
      endif()
    endif()
  endforeach()
  # Template arguments out (innermost first), then the argument list; what is left
  # is the qualified name, after a return type when the symbol has one.
  set(previous "")
  while(NOT bare STREQUAL previous)
    set(previous "${bare}")
    string(REGEX REPLACE "<[^<>]*>" "" bare "${bare}")
  endwhile()
  string(REGEX REPLACE "\\(.*$" "" bare "${bare}")
  string(REGEX REPLACE "^.* " "" bare "${bare}")
  string(REGEX MATCH "^[A-Za-z_][A-Za-z_0-9]*" outer "${bare}")
  if(outer IN_LIST allowed OR (type_information AND outer IN_LIST foreign))
    continue()
  endif()
  list(APPEND offending "${name}")
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing: not the library expected?")
endif()
if(offending)
  list(LENGTH offending n)
  string(REPLACE ";" "\n  " shown "${offending}")
  message(FATAL_ERROR "${LIBRARY} exports ${n} symbol(s) outside ${ALLOW}:\n  ${shown}")
endif()
message(STATUS "${LIBRARY}: ${count} exported symbols, all of ${ALLOW}")
