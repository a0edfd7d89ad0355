# What `cmake --install` and the packages put in place.
# On Windows: the program and the README, side by side.
if(WIN32)
  install(TARGETS quentora RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  return()
endif()

# On Linux: the program, its manual page (compressed, as man expects it in
# a package), the release notes in Debian's changelog form and the licence.
include(GNUInstallDirs)

# Compressed when configuring, so that building makes the program alone; an
# edited page configures again.
set(QUENTORA_MANUAL ${CMAKE_CURRENT_SOURCE_DIR}/doc/quentora.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENTORA_MANUAL})
execute_process(COMMAND gzip -9 -n -c ${QUENTORA_MANUAL}
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/quentora.1.gz COMMAND_ERROR_IS_FATAL ANY)
# The release notes, named as a native Debian package names them.
set(QUENTORA_CHANGELOG ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENTORA_CHANGELOG})
execute_process(COMMAND gzip -9 -n -c ${QUENTORA_CHANGELOG}
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

# The licence in the form Debian reads it: a header, then the text indented
# by one space, with "." for an empty line.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE QUENTORA_LICENSE_LINES)
set(QUENTORA_COPYRIGHT "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quentora

Files: *
Copyright: 2026 The Quentora developers
License: Expat
")
foreach(line IN LISTS QUENTORA_LICENSE_LINES)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND QUENTORA_COPYRIGHT " ${line}\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${QUENTORA_COPYRIGHT}")

install(TARGETS quentora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quentora.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT documents)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
