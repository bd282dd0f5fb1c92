# Checks a Linux executable's headers: its machine, how it is linked, and its protections: a
# random load address, relocations made read-only once bound at start-up (full RELRO), a stack
# that cannot run code, and code apart from data, so that no constant can be run.
#
# -D READELF=path  -D EXE=path  -D MACHINE=name, as readelf names it (AArch64, RISC-V, ...)
# -D LINKING=static-pie|static|pie
# -D FEATURE=text  optional, the control-flow protection the game's objects are compiled with,
#                  as readelf -n shows it ("x86 feature: IBT, SHSTK"), and -D OBJECTS=list them;
#                  -D LIBC_START=path the C library's start-up file that the link took. The
#                  linker marks a program only where all of its parts are: it is marked where
#                  the C library is (Debian 13's for aarch64), and not where it is not (Debian
#                  12's, and the x86-64 ones).
#   static-pie  no program interpreter, no shared libraries, at a random address
#   static      the same at a fixed address, where the C library cannot relocate itself
#   pie         linked dynamically, at a random address

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic ${EXE} OUTPUT_VARIABLE headers
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${EXE}")
endif()

set(failures "")
function(expect what pattern)
  if(NOT headers MATCHES "${pattern}")
    set(failures "${failures}${what}\n" PARENT_SCOPE)
  endif()
endfunction()
function(refuse what pattern)
  if(headers MATCHES "${pattern}")
    set(failures "${failures}${what}\n" PARENT_SCOPE)
  endif()
endfunction()

expect("not a program for ${MACHINE}" "\n *Machine: +${MACHINE}\n")
if(LINKING STREQUAL "static")
  expect("not at a fixed address" "\n *Type: +EXEC ")
else()
  expect("not position-independent" "\n *Type: +DYN ")
  expect("no PIE flag" "\\(FLAGS_1\\)[^\n]* PIE")
  expect("relocations not bound at start-up" "\\(FLAGS\\)[^\n]*BIND_NOW")
endif()
if(LINKING STREQUAL "pie")
  expect("no program interpreter" "\n *INTERP ")
else()
  refuse("not statically linked" "\n *INTERP |\\(NEEDED\\)")
endif()
expect("relocations not made read-only" "\n *GNU_RELRO ")
expect("no stack flags" "\n *GNU_STACK ")
refuse("an executable stack" "\n *GNU_STACK [^\n]* RWE ")

# Every section in a segment that can run code is code itself.
execute_process(COMMAND ${READELF} --wide --sections --segments ${EXE} OUTPUT_VARIABLE layout)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^ ]+ +[^ ]+ +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ +[A-Za-z]*" sections "${layout}")
foreach(section ${sections})
  string(REGEX REPLACE "^\\[ *[0-9]+\\] ([^ ]+) .* ([A-Za-z]*)$" "\\1;\\2" section "${section}")
  list(GET section 0 name)
  list(GET section 1 flags)
  set("flags.${name}" "${flags}")
endforeach()
string(REGEX MATCHALL "\n  [A-Za-z_0-9+]+ +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ [RWE ]+ 0x"
       segments "${layout}")
string(REGEX MATCHALL "\n   [0-9][0-9]     [^\n]*" mapping "${layout}")
set(index 0)
set(code_segments 0)
foreach(segment ${segments})
  if(segment MATCHES "E 0x$")
    math(EXPR code_segments "${code_segments} + 1")
    list(GET mapping ${index} held)
    string(REGEX REPLACE "^\n   [0-9][0-9] +" "" held "${held}")
    string(REGEX REPLACE " +" ";" held "${held}")
    foreach(name ${held})
      if(NOT "${flags.${name}}" MATCHES "X")
        string(APPEND failures "${name}, which is not code, can be run\n")
      endif()
    endforeach()
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(code_segments EQUAL 0)
  string(APPEND failures "no segment that runs code, or readelf's layout was not read\n")
endif()

if(FEATURE)
  foreach(object ${OBJECTS})
    execute_process(COMMAND ${READELF} --notes ${object} OUTPUT_VARIABLE notes)
    if(NOT notes MATCHES "${FEATURE}")
      string(APPEND failures "${object} is not compiled with control-flow protection (${FEATURE})\n")
    endif()
  endforeach()
  execute_process(COMMAND ${READELF} --notes ${LIBC_START} OUTPUT_VARIABLE notes)
  string(REGEX MATCH "${FEATURE}" libc_marked "${notes}")
  execute_process(COMMAND ${READELF} --notes ${EXE} OUTPUT_VARIABLE notes)
  string(REGEX MATCH "${FEATURE}" marked "${notes}")
  if(marked AND NOT libc_marked)
    string(APPEND failures "the program is marked for control-flow protection (${FEATURE}), which ${LIBC_START} is not\n")
  elseif(libc_marked AND NOT marked)
    string(APPEND failures "the program is not marked for control-flow protection (${FEATURE}), which all of its parts should be, ${LIBC_START} too\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${EXE}:\n${failures}\n${headers}")
endif()
message(STATUS "${EXE}: ${MACHINE}, ${LINKING}, full RELRO, no executable stack, code apart from data")
