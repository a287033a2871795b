# Lays out the installed product the way the launcher expects it:
#   <out>/Launcher, its library, config.ini ([version] path, version, name)
#   <out>/<version>/ the client, its programs and libraries, config/, WebResources/,
#                    resources/ (the sounds), image/ (pictures read from disk)
# Run with cmake -P and -DBIN_DIR= -DOUT_DIR= -DVERSION= -DCONFIG_DIR=.
# -DVARIANT=test lays out the test variants of the client and the updater
# (Tamsodesk_testvariant, update_testvariant: the product with its test
# switches) under the product's names; the default, product, has none.
foreach(var BIN_DIR OUT_DIR VERSION CONFIG_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "installtree.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED VARIANT OR VARIANT STREQUAL "")
  set(VARIANT product)
endif()
if(NOT VARIANT MATCHES "^(product|test)$")
  message(FATAL_ERROR "installtree.cmake: VARIANT is product or test, not ${VARIANT}")
endif()

set(version_dir ${OUT_DIR}/${VERSION})
file(MAKE_DIRECTORY ${version_dir}/config)

# Programs and every library of the product next to the client (they find
# each other through $ORIGIN).
file(GLOB libraries ${BIN_DIR}/lib*.so ${BIN_DIR}/lib*.so.*)
set(programs)
foreach(program Logsend)
  if(EXISTS ${BIN_DIR}/${program})
    list(APPEND programs ${BIN_DIR}/${program})
  endif()
endforeach()
file(COPY ${programs} ${libraries} DESTINATION ${version_dir})
foreach(program Tamsodesk update)
  set(built ${program})
  if(VARIANT STREQUAL "test")
    set(built ${program}_testvariant)
    if(NOT EXISTS ${BIN_DIR}/${built})
      message(FATAL_ERROR "installtree.cmake: ${BIN_DIR}/${built} is not built")
    endif()
  endif()
  if(EXISTS ${BIN_DIR}/${built})
    # A tree laid out before with the other variant must not keep its program.
    file(REMOVE ${version_dir}/${program})
    file(INSTALL ${BIN_DIR}/${built} DESTINATION ${version_dir} RENAME ${program}
         USE_SOURCE_PERMISSIONS MESSAGE_NEVER)
  endif()
endforeach()
foreach(folder WebResources resources image)
  if(IS_DIRECTORY ${BIN_DIR}/${folder})
    file(COPY ${BIN_DIR}/${folder} DESTINATION ${version_dir})
  endif()
endforeach()
file(COPY ${CONFIG_DIR}/ DESTINATION ${version_dir}/config)
file(WRITE ${version_dir}/config/config.ini "[AppInfo]\nversion=${VERSION}\n")

# The launcher with the one library it links.
file(COPY ${BIN_DIR}/Launcher ${BIN_DIR}/libSystem.so DESTINATION ${OUT_DIR})
file(WRITE ${OUT_DIR}/config.ini "[version]\npath=${OUT_DIR}/\nversion=${VERSION}\nname=Tamsodesk\n")
message(STATUS "Installed tree in ${OUT_DIR}")
