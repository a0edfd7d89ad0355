# Read by cpack once for each generator. The .tar.gz takes the static
# program in place of the one the .deb has, with the same documents.
if(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_QUENTORA_STATIC_TWIN)
  set(CPACK_INSTALL_COMMANDS
    "\"${CPACK_QUENTORA_CMAKE}\" --build \"${CPACK_QUENTORA_BUILD_DIR}\" --target quentora_static")
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_QUENTORA_BUILD_DIR};quentora;static;/"
    "${CPACK_QUENTORA_BUILD_DIR};quentora;documents;/")
endif()
