# Finding the tools that the build and the tests run, each named with the Debian package that
# brings it where it is missing.

# tictactoe_left_out(WHY [QUICK] TEST...): the tests are not registered, for WHY; tests/ names
# them all at the end of its configure.
function(tictactoe_left_out why)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QUICK" "" "")
  list(JOIN arg_UNPARSED_ARGUMENTS ", " tests)
  list(APPEND left_out "${tests} (${why})")
  set(left_out "${left_out}" PARENT_SCOPE)
  if(arg_QUICK)
    list(APPEND quick_left_out "${tests} (${why})")
    set(quick_left_out "${quick_left_out}" PARENT_SCOPE)
  endif()
endfunction()

# tictactoe_find_tool(VARIABLE PROGRAM PACKAGE [[QUICK] TEST...]): finds PROGRAM, from Debian's
# PACKAGE, as VARIABLE. Where it is missing the tests named are left out; with none named, the
# build needs it, and the configure stops naming the package.
function(tictactoe_find_tool variable program package)
  find_program(${variable} ${program})
  if(${variable})
    return()
  elseif(NOT ARGN)
    message(FATAL_ERROR "The build needs ${program}: install Debian's ${package} (scripts/setup installs it)")
  endif()
  tictactoe_left_out("no ${program}: Debian's ${package}" ${ARGN})
  set(left_out "${left_out}" PARENT_SCOPE)
  set(quick_left_out "${quick_left_out}" PARENT_SCOPE)
endfunction()
