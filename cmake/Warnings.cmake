# Compiler warnings, in one interface target that every target of the project links. Each
# compiler gets a list of options it knows, equally strict: the shared ones, then its own.

option(TICTACTOE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(tictactoe_warnings INTERFACE)

set(tictactoe_common_warnings
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow
    -Wconversion
    -Wsign-conversion
    -Wold-style-cast
    -Wcast-align
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wnull-dereference
    -Wdouble-promotion
    -Wformat=2
    -Wimplicit-fallthrough
    -Wundef)
set(tictactoe_gcc_warnings
    ${tictactoe_common_warnings}
    -Wuseless-cast
    -Wduplicated-cond
    -Wduplicated-branches
    -Wlogical-op)
# Clang's counterparts of GCC's own checks, and the ones it has that GCC lacks.
set(tictactoe_clang_warnings
    ${tictactoe_common_warnings}
    -Wshadow-all
    -Wextra-semi
    -Wcomma
    -Wunreachable-code-aggressive
    -Wloop-analysis
    -Wconditional-uninitialized
    -Wmissing-prototypes
    -Wmissing-variable-declarations
    -Wimplicit-int-conversion
    -Wtautological-compare)

if(MSVC)
  target_compile_options(tictactoe_warnings INTERFACE /W4 $<$<BOOL:${TICTACTOE_WARNINGS_AS_ERRORS}>:/WX>)
else()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(warnings ${tictactoe_clang_warnings})
  else()
    set(warnings ${tictactoe_gcc_warnings})
  endif()
  if(TICTACTOE_WARNINGS_AS_ERRORS)
    list(APPEND warnings -Werror)
  endif()
  # For C++ only: the Windows resource compiler takes none of them.
  list(TRANSFORM warnings REPLACE ".+" "$<$<COMPILE_LANGUAGE:CXX>:\\0>")
  target_compile_options(tictactoe_warnings INTERFACE ${warnings})
endif()
