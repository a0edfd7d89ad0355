# The unit tests in the Windows cross build, run under wine: every unit
# test but those that need a POSIX host (the terminal backend's, and any
# that includes a POSIX or terminal header).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(quentora_scripted STATIC ${QUENTORA_SCRIPTED} support/screen_texts.cpp)
target_include_directories(quentora_scripted PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quentora_scripted PUBLIC quentora_core)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS unit/*.cpp)
foreach(test IN LISTS UNIT_TESTS)
  file(STRINGS ${test} posix_includes REGEX
       "#include [<\"](unistd|termios|poll|fcntl|pty|vterm|sys/|linux/|platform/terminal/|support/refused)")
  if(posix_includes)
    list(REMOVE_ITEM UNIT_TESTS ${test})
  endif()
endforeach()
add_executable(unit_tests ${UNIT_TESTS})
target_include_directories(unit_tests PRIVATE unit)
target_link_libraries(unit_tests PRIVATE quentora_scripted gtest_main gmock)
target_link_options(unit_tests PRIVATE -static)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
