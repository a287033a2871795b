# Checks what a shared library exports (cmake -P).
#   cmake -DLIBRARY=<path of the .so> -DALLOW=<name>,... [-DFOREIGN=<namespace>,...]
#         -P ExportsCheck.cmake
#     fails on a symbol outside the names allowed;
#   cmake -DLIBRARY=<path of the .so> -DDISJOINT_FROM=<path>,... -P ExportsCheck.cmake
#     fails on a class or namespace that the library exports under the same name as
#     one of the other libraries, which would make the two clash in one process.
# Reads the dynamic symbol table (nm -D --defined-only -C) and judges each symbol
# by its outermost class or namespace: "Mediabridge::GetInstance()" and "vtable for
# AvCallback" pass with Mediabridge and AvCallback allowed; "mediabridge::LogManager::
# instance()" does not. Left out, as they belong to no library of ours: template
# code of the standard library that the compiler emits as weak symbols (std::,
# __gnu_cxx::), the linker's own markers, and the type information of the FOREIGN
# namespaces' interfaces, which the compiler copies into every library whose classes
# derive from them. A library built with the sanitizers (scripts/sanitize) also
# exports what they add: AddressSanitizer's one-definition markers (__odr_asan.<global>,
# the global itself is judged) and the weak copies of other libraries' type
# information and vtables that the vptr check keeps; these are left out for such a
# library only.

cmake_minimum_required(VERSION 3.24)

if(NOT LIBRARY OR (NOT ALLOW AND NOT DISJOINT_FROM))
  message(FATAL_ERROR "ExportsCheck: give -DLIBRARY=<file> and -DALLOW=<names> or -DDISJOINT_FROM=<files>")
endif()
string(REPLACE "," ";" foreign "${FOREIGN}")
find_program(NM nm REQUIRED)

# The exported symbols of `library` that belong to it, each with its outermost name:
# out_symbols and out_outer are lists of the same length.
function(exported_names library out_symbols out_outer)
  execute_process(COMMAND ${NM} -D --undefined-only ${library}
    RESULT_VARIABLE result OUTPUT_VARIABLE imports ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}: ${errors}")
  endif()
  set(instrumented FALSE)
  if(imports MATCHES "[ \t](__asan_init|__ubsan_handle_[A-Za-z0-9_]+)\n")
    set(instrumented TRUE)
  endif()
  execute_process(COMMAND ${NM} -D --defined-only -C ${library}
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}: ${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(symbols)
  set(outers)
  foreach(line ${lines})
    # "<address> <type> <name>"; absolute symbols (type A) are version tags.
    if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(type STREQUAL "A" OR name MATCHES "^(__bss_start|_edata|_end|_init|_fini)$")
      continue()
    endif()
    if(instrumented AND name MATCHES "^__odr_asan[.]")
      continue()
    endif()
    set(bare "${name}")
    set(type_information FALSE)
    set(weak_class_data FALSE)
    foreach(prefix "typeinfo name for " "typeinfo for " "vtable for " "VTT for " "construction vtable for "
                   "guard variable for " "non-virtual thunk to " "virtual thunk to ")
      string(FIND "${bare}" "${prefix}" at)
      if(at EQUAL 0)
        string(LENGTH "${prefix}" skip)
        string(SUBSTRING "${bare}" ${skip} -1 bare)
        if(prefix MATCHES "^typeinfo")
          set(type_information TRUE)
        endif()
        if(prefix MATCHES "^(typeinfo|vtable)" AND type MATCHES "^[VW]$")
          set(weak_class_data TRUE)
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
    if(outer MATCHES "^(std|__gnu_cxx)$" OR (type_information AND outer IN_LIST foreign)
       OR (instrumented AND weak_class_data))
      continue()
    endif()
    if(NOT outer)
      set(outer "?")
    endif()
    string(REPLACE ";" "," name "${name}")
    list(APPEND symbols "${name}")
    list(APPEND outers "${outer}")
  endforeach()
  set(${out_symbols} "${symbols}" PARENT_SCOPE)
  set(${out_outer} "${outers}" PARENT_SCOPE)
endfunction()

exported_names(${LIBRARY} symbols outers)
if(NOT symbols)
  message(FATAL_ERROR "${LIBRARY} exports nothing of its own: not the library expected?")
endif()

set(offending)
if(ALLOW)
  string(REPLACE "," ";" allowed "${ALLOW}")
  foreach(symbol outer IN ZIP_LISTS symbols outers)
    if(NOT outer IN_LIST allowed)
      list(APPEND offending "${symbol}")
    endif()
  endforeach()
  set(what "outside ${ALLOW}")
else()
  string(REPLACE "," ";" others "${DISJOINT_FROM}")
  set(taken)
  foreach(other ${others})
    exported_names(${other} other_symbols other_outers)
    list(APPEND taken ${other_outers})
  endforeach()
  foreach(symbol outer IN ZIP_LISTS symbols outers)
    if(outer IN_LIST taken)
      list(APPEND offending "${symbol}")
    endif()
  endforeach()
  set(what "under names that ${DISJOINT_FROM} export too")
endif()

list(LENGTH symbols count)
if(offending)
  list(LENGTH offending n)
  string(REPLACE ";" "\n  " shown "${offending}")
  message(FATAL_ERROR "${LIBRARY} exports ${n} symbol(s) ${what}:\n  ${shown}")
endif()
message(STATUS "${LIBRARY}: ${count} exported symbols, none ${what}")
