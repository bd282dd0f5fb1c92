# Builds the game as a WebAssembly command module for WASI preview 1, with Debian's Clang and
# its WASI C library and libc++; tests run under Node's WASI (scripts/wasi-run).
set(CMAKE_SYSTEM_NAME WASI)
# Platform/WASI.cmake: CMake before 3.27 takes it as the system's file; later ones have a WASI
# file of their own, which names no suffix, and take ours after it as the rules' override.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/../Platform/WASI.cmake)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
find_program(tictactoe_clang clang++ NO_CACHE)
if(NOT tictactoe_clang)
  message(FATAL_ERROR "The WebAssembly build needs clang++: install Debian's clang (scripts/setup web)")
endif()

# The archiver and its index of the compiler's own LLVM, found anew at every configure: GNU ar,
# which CMake takes where no llvm-ar is on the PATH, cannot index WebAssembly objects.
execute_process(COMMAND ${tictactoe_clang} -dumpversion OUTPUT_VARIABLE tictactoe_llvm OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "\\..*" "" tictactoe_llvm "${tictactoe_llvm}")
get_filename_component(tictactoe_llvm_bin ${tictactoe_clang} REALPATH)
get_filename_component(tictactoe_llvm_bin ${tictactoe_llvm_bin} DIRECTORY)
foreach(tool ar ranlib)
  string(TOUPPER ${tool} variable)
  unset(path)
  find_program(path NAMES llvm-${tool}-${tictactoe_llvm} llvm-${tool} HINTS ${tictactoe_llvm_bin} NO_DEFAULT_PATH NO_CACHE)
  if(NOT path)
    message(FATAL_ERROR "The WebAssembly build needs llvm-${tool} of Clang's LLVM ${tictactoe_llvm}: install Debian's "
                        "llvm-${tictactoe_llvm} (scripts/setup web)")
  endif()
  set(CMAKE_${variable} ${path} CACHE FILEPATH "llvm-${tool} of the compiler's LLVM" FORCE)
endforeach()
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# WASI's libc++ is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wasi-run)
