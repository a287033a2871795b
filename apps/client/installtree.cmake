# Lays out the installed product the way the launcher expects it:
#   <out>/Launcher, its library, config.ini ([version] path, version, name)
#   <out>/<version>/ the client, its programs and libraries, config/, WebResources/,
#                    resources/ (the sounds)
# Run with cmake -P and -DBIN_DIR= -DOUT_DIR= -DVERSION= -DCONFIG_DIR=.
foreach(var BIN_DIR OUT_DIR VERSION CONFIG_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "installtree.cmake: ${var} is not set")
  endif()
endforeach()

set(version_dir ${OUT_DIR}/${VERSION})
file(MAKE_DIRECTORY ${version_dir}/config)

# Programs and every library of the product next to the client (they find
# each other through $ORIGIN).
file(GLOB libraries ${BIN_DIR}/lib*.so ${BIN_DIR}/lib*.so.*)
set(programs)
foreach(program Tamsodesk Logsend update)
  if(EXISTS ${BIN_DIR}/${program})
    list(APPEND programs ${BIN_DIR}/${program})
  endif()
endforeach()
file(COPY ${programs} ${libraries} DESTINATION ${version_dir})
foreach(folder WebResources resources)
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
