# The host libraries the program builds with, each with its header and the
# Debian package that holds both, so that a build that lacks one stops here
# and names the package, not later at a missing header.
set(QUENTORA_HOST_LIBRARIES
  "tinfo|term.h|libncurses-dev")
set(QUENTORA_MISSING_PACKAGES)
foreach(entry IN LISTS QUENTORA_HOST_LIBRARIES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 library)
  list(GET entry 1 header)
  list(GET entry 2 package)
  find_library(QUENTORA_LIBRARY_${library} ${library})
  find_path(QUENTORA_HEADER_${library} ${header})
  if(NOT QUENTORA_LIBRARY_${library} OR NOT QUENTORA_HEADER_${library})
    list(APPEND QUENTORA_MISSING_PACKAGES ${package})
  endif()
endforeach()
if(QUENTORA_MISSING_PACKAGES)
  list(JOIN QUENTORA_MISSING_PACKAGES " " missing)
  message(FATAL_ERROR "The program needs libraries that are not installed. On Debian or Ubuntu:\n"
    "  sudo apt-get install -y ${missing}")
endif()
