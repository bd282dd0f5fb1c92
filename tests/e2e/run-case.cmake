# Plays one end-to-end case: runs the game on the case's input and compares its whole standard
# output, byte for byte, with the expected transcript. Standard error must stay empty and the
# exit status must be 0.
#
# -D GAME=path         the executable
# -D CASE=path         the case without its extension: CASE.in is the input
# -D EXPECTED=path     the transcript (default CASE.out)
# -D ACTUAL=path       where the output is kept for a look after a failure
# -D LAUNCHER=list     optional, what runs the game (an emulator, a terminal)
# -D ENVIRONMENT=item  optional, a change to the environment the game runs in, as cmake -E env
#                      takes it (NAME=VALUE, --unset=NAME)
# -D ARGS=list         optional, command-line arguments for the game
# -D CRLF=ON           the transcript's line ends are CR LF in the output
# -D TIMEOUT=seconds   how long the game may take (default 60)

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED EXPECTED)
  set(EXPECTED "${CASE}.out")
endif()
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 60)
endif()

if(DEFINED ENVIRONMENT)
  set(LAUNCHER ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${LAUNCHER})
endif()
execute_process(
  COMMAND ${LAUNCHER} ${GAME} ${ARGS}
  INPUT_FILE "${CASE}.in"
  OUTPUT_FILE "${ACTUAL}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT ${TIMEOUT})

# file(READ) drops carriage returns, so the output is compared as a file, with the transcript's
# line ends written as the output should have them.
file(READ "${EXPECTED}" expected)
if(CRLF)
  string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
file(WRITE "${ACTUAL}.expected" "${expected}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${ACTUAL}" "${ACTUAL}.expected" RESULT_VARIABLE differs)

set(failures "")
if(NOT status STREQUAL "0")
  string(APPEND failures "exit status: ${status}\n")
endif()
if(NOT errors STREQUAL "")
  string(APPEND failures "standard error:\n${errors}\n")
endif()
if(differs)
  string(APPEND failures "standard output differs: compare ${ACTUAL} with ${ACTUAL}.expected\n"
         "The transcript is composed by tests/e2e/compose.py from the cases there and the game's texts in tools/texts.py; after "
         "changing a text or a case, run tests/e2e/compose.py to write tests/e2e/cases/ anew.\n")
  # The difference itself, for a log that is all there is of a failure on another machine, with
  # the characters that a log does not show written out (^M for a carriage return, ^[ an escape).
  find_program(DIFF diff)
  find_program(CAT cat)
  if(DIFF AND CAT)
    execute_process(COMMAND ${DIFF} --text -u "${ACTUAL}.expected" "${ACTUAL}" COMMAND ${CAT} -v
                    OUTPUT_VARIABLE difference)
    string(SUBSTRING "${difference}" 0 4000 difference)
    message(NOTICE "${difference}")
  endif()
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
