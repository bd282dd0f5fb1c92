# Compiler warnings, in one interface target that every target of the project links.

option(TICTACTOE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(tictactoe_warnings INTERFACE)

if(MSVC)
  target_compile_options(tictactoe_warnings INTERFACE /W4 $<$<BOOL:${TICTACTOE_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(
    tictactoe_warnings
    INTERFACE -Wall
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
              -Wundef
              -Wuseless-cast
              -Wduplicated-cond
              -Wduplicated-branches
              -Wlogical-op
              $<$<BOOL:${TICTACTOE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
