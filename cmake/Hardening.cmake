# The hardening every Debian package gets (dpkg-buildflags), for release
# builds on Linux: checked buffer calls where the compiler knows the sizes,
# canaries in functions with arrays, and relocations read-only once the
# program is loaded, all of them bound at start. Position independence is
# the compiler's default there already. QUORVANDEL_HARDEN=OFF builds
# without, to measure what it costs.
option(QUORVANDEL_HARDEN "Build Linux releases with Debian's hardening flags" ON)

set(QUORVANDEL_HARDENED OFF)
if(QUORVANDEL_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(QUORVANDEL_HARDENED ON)
  # Undefined first: some compilers define it themselves, and a second
  # definition warns.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# The .tar.gz's program: the C and C++ libraries linked in, so that it runs
# on any Linux of its processor, whatever C library it has (or none); still
# position independent, so that its address is random at every start, with
# the hardening above.
option(QUORVANDEL_STATIC_PIE "Link the program statically as a position-independent executable" OFF)
if(QUORVANDEL_STATIC_PIE)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "QUORVANDEL_STATIC_PIE is for Linux builds with GCC")
  endif()
  add_compile_options(-fPIE)
  add_link_options(-static-pie)
endif()

# Removes the .comment section, the compilers' names and versions, from the
# program, as Debian's packaging strips it.
function(quorvandel_strip_comment target)
  if(QUORVANDEL_HARDENED AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
