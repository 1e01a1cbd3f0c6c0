# 32-bit x86 Linux, static; runs natively on x86-64.
set(LINUX_TRIPLE i686-linux-gnu)
set(LINUX_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
