# Big-endian s390x Linux, static; runs here under qemu's user-mode emulator.
set(LINUX_TRIPLE s390x-linux-gnu)
set(LINUX_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
find_program(QEMU_S390X qemu-s390x-static)
if(QEMU_S390X)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_S390X})
endif()
