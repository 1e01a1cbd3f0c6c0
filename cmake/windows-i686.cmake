# Cross build for 32-bit Windows (i686), over msvcrt.dll.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/windows-x86_64.cmake)
