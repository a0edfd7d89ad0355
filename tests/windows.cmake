# The unit tests in the Windows cross build, run under wine: every folder of
# unit/ but the terminal backend's (unit/platform/terminal), which needs a
# POSIX host.
# googletest is built here with the cross compiler, from the sources the
# Debian package googletest installs.
set(QUENTORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "googletest's sources, built with the cross compiler for the Windows unit tests")
if(NOT EXISTS ${QUENTORA_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No googletest sources in ${QUENTORA_GOOGLETEST_SOURCE}: install the Debian "
                      "package googletest, or set QUENTORA_GOOGLETEST_SOURCE")
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUENTORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(quentora_scripted STATIC ${QUENTORA_SCRIPTED} support/screen_texts.cpp)
target_include_directories(quentora_scripted PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quentora_scripted PUBLIC quentora_core PRIVATE quentora_flags)

file(GLOB_RECURSE UNIT_TESTS CONFIGURE_DEPENDS unit/*.cpp)
file(GLOB_RECURSE POSIX_HOST_TESTS CONFIGURE_DEPENDS unit/platform/terminal/*.cpp)
list(REMOVE_ITEM UNIT_TESTS ${POSIX_HOST_TESTS})
add_executable(unit_tests ${UNIT_TESTS})
target_link_libraries(unit_tests PRIVATE quentora_scripted gtest_main gmock quentora_flags)
target_link_options(unit_tests PRIVATE -static)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
