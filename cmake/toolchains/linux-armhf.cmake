# Cross-builds the 32-bit ARM Linux program (ARMv7, hard float); tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TICTACTOE_CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
