# The compiler's warnings and the sanitizers, for this project's own targets
# only (not for what a build compiles of others, such as googletest in the
# Windows build): each target links quentora_flags, and
# quentora_check_flags() refuses a target that does not. Warnings are
# errors only with QUENTORA_WERROR, as in CI, never in a user's build.
add_library(quentora_flags INTERFACE)
target_compile_options(quentora_flags INTERFACE -Wall -Wextra)
if(QUENTORA_WERROR)
  target_compile_options(quentora_flags INTERFACE -Werror)
endif()
if(QUENTORA_FUZZ)
  target_compile_options(quentora_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(quentora_flags INTERFACE -fsanitize=address,undefined)
endif()
if(QUENTORA_SANITIZE)
  target_compile_options(quentora_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(quentora_flags INTERFACE -fsanitize=address,undefined)
endif()

# The targets that the folders below `dir` of this project's sources define.
function(quentora_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${folder} NORMALIZE ours)
    if(ours)
      quentora_targets_below(${folder} more)
      list(APPEND targets ${more})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target is defined: a target that compiles or links
# without quentora_flags would build without the warnings and sanitizers.
function(quentora_check_flags)
  quentora_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT "quentora_flags" IN_LIST links)
      message(FATAL_ERROR "${target} does not link quentora_flags (cmake/compiler-flags.cmake)")
    endif()
  endforeach()
endfunction()
