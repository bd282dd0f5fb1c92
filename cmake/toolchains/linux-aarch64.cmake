# Cross-builds the 64-bit ARM Linux program; tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TICTACTOE_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
