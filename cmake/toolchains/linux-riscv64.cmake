# Cross-builds the 64-bit RISC-V Linux program; tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TICTACTOE_CROSS_TRIPLET riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
