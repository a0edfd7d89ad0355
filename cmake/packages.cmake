# `cpack` in a Windows build makes a .zip of the program and the README.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME quentora-${PROJECT_VERSION}-windows-x64)
  include(CPack)
  return()
endif()

# `cpack -G "DEB;TGZ"` in a build makes a Debian package and a .tar.gz of
# the same tree; the .tar.gz carries a fully static program, so that it runs
# on any x86-64 Linux without its libraries.
set(QUENTORA_PACKAGE_MAINTAINER "The Quentora developers <developers@quentora.invalid>"
  CACHE STRING "Maintainer named in the Debian package")

# The static program for the .tar.gz, unless the program is static already.
# It is left out of the normal build; making the .tar.gz builds it.
set(CPACK_QUENTORA_STATIC_TWIN OFF)
if(NOT QUENTORA_STATIC AND NOT QUENTORA_SANITIZE AND NOT QUENTORA_FUZZ)
  add_executable(quentora_static EXCLUDE_FROM_ALL src/main.cpp)
  target_link_libraries(quentora_static PRIVATE quentora_core quentora_flags)
  # The objects are position-independent as the toolchain's default (PIE) makes them.
  target_link_options(quentora_static PRIVATE ${QUENTORA_STATIC_LINK})
  set_target_properties(quentora_static PROPERTIES OUTPUT_NAME quentora
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/static)
  install(TARGETS quentora_static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT static EXCLUDE_FROM_ALL)
  set(CPACK_QUENTORA_STATIC_TWIN ON)
endif()
set(CPACK_QUENTORA_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_QUENTORA_CMAKE ${CMAKE_COMMAND})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-generators.cmake)

set(CPACK_PACKAGE_VENDOR "The Quentora developers")
set(CPACK_PACKAGE_CONTACT ${QUENTORA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "type the ten lines of a text announcement into mql.txt")
# One paragraph, in lines short enough for the package tools to show as they are.
set(CPACK_PACKAGE_DESCRIPTION "A one-screen text-entry tool for the terminal. It clears the display,
shows a coloured title, an instruction and a column ruler, takes exactly
ten lines through a small line editor (cursor keys, insert and overwrite,
word movement, erase keys, up to 255 characters each), writes them with
CR LF to mql.txt in the current directory, and ends.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUENTORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
