# What the two mingw-w64 toolchains share; TICTACTOE_MINGW_TRIPLET names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TICTACTOE_MINGW_TRIPLET})

# The posix flavour: its C++ runtime has the standard threads that GoogleTest uses.
set(CMAKE_C_COMPILER ${TICTACTOE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TICTACTOE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TICTACTOE_MINGW_TRIPLET}-windres)
find_program(tictactoe_mingw_compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
if(NOT tictactoe_mingw_compiler)
  string(REGEX REPLACE "-.*" "" machine ${TICTACTOE_MINGW_TRIPLET})
  string(REPLACE "_" "-" machine ${machine})
  message(FATAL_ERROR "No ${CMAKE_CXX_COMPILER}: install Debian's g++-mingw-w64-${machine}-posix (scripts/setup windows)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TICTACTOE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
