# The compiler and C++ library that a preset names, checked before CMake tries them, so that a
# machine that lacks one is told which Debian package brings it. A toolchain file checks its own.
if(DEFINED CMAKE_CXX_COMPILER AND NOT DEFINED CMAKE_TOOLCHAIN_FILE)
  if(CMAKE_CXX_COMPILER MATCHES "clang")
    set(tictactoe_package "Debian's clang (scripts/setup clang)")
  else()
    set(tictactoe_package "Debian's g++ (scripts/setup game)")
  endif()
  find_program(tictactoe_compiler "${CMAKE_CXX_COMPILER}" NO_CACHE)
  if(NOT tictactoe_compiler)
    message(FATAL_ERROR "No ${CMAKE_CXX_COMPILER}: install ${tictactoe_package}")
  endif()
  if(CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
    file(WRITE "${CMAKE_BINARY_DIR}/CMakeFiles/libcxx.cpp" "#include <iostream>\n")
    execute_process(COMMAND "${tictactoe_compiler}" -stdlib=libc++ -E "${CMAKE_BINARY_DIR}/CMakeFiles/libcxx.cpp"
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} finds no libc++: install Debian's libc++-dev and libc++abi-dev "
                          "(scripts/setup clang)")
    endif()
  endif()
endif()
