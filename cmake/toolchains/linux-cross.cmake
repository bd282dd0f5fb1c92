# What the Linux cross toolchains share: Debian's cross compilers for TICTACTOE_CROSS_TRIPLET,
# and qemu-user to run the target's programs here.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TICTACTOE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TICTACTOE_CROSS_TRIPLET}-g++)
find_program(tictactoe_cross_compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
if(NOT tictactoe_cross_compiler)
  message(FATAL_ERROR "No ${CMAKE_CXX_COMPILER}: install Debian's g++-${TICTACTOE_CROSS_TRIPLET} (scripts/setup cross)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TICTACTOE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu is named for the triplet's first part (aarch64, arm, riscv64). Dynamically linked test
# programs find the target's loader and libraries where the cross compiler keeps them.
string(REGEX REPLACE "-.*" "" tictactoe_qemu_machine ${TICTACTOE_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${tictactoe_qemu_machine}-static -L /usr/${TICTACTOE_CROSS_TRIPLET})
