# Installs the GNOME Shell extension, run by `cmake --install` (CMakeLists.txt sets the folders first): in the format
# of the Shell that is there, the module format when no Shell (or one of 45 or later) is found. Its metadata names
# the program installed beside it, which only the extension answers; the prefix is known only now (the path is the
# installed one, without any staging DESTDIR).
set(format module)
execute_process(COMMAND gnome-shell --version OUTPUT_VARIABLE shell ERROR_QUIET RESULT_VARIABLE failed)
if(NOT failed AND shell MATCHES "GNOME Shell ([0-9]+)")
  if(CMAKE_MATCH_1 LESS 45)
    set(format legacy)
  endif()
endif()
message(STATUS "GNOME Shell extension: the ${format} format")

if(IS_ABSOLUTE "${PESTREL_INSTALL_BINDIR}")
  set(program "${PESTREL_INSTALL_BINDIR}/Pestrel")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${PESTREL_INSTALL_BINDIR}/Pestrel")
endif()
cmake_path(ABSOLUTE_PATH program NORMALIZE)
# A JSON string.
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "\"" "\\\"" program "${program}")
set(PESTREL_GNOME_PROGRAMS "\"${program}\"")
set(staged "${PESTREL_GNOME_EXTENSION_DIR}/installed/${format}")
configure_file("${PESTREL_GNOME_EXTENSION_DIR}/${format}-metadata.json.in" "${staged}/metadata.json" @ONLY)
file(INSTALL "${staged}/metadata.json" "${PESTREL_GNOME_EXTENSION_DIR}/${format}/extension.js"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${PESTREL_INSTALL_DATADIR}/gnome-shell/extensions/${PESTREL_GNOME_EXTENSION_UUID}")
