# How the game is linked. By default as the platform links its programs: on Linux a dynamically
# linked PIE, never stripped, as a distribution builds it and makes its debug symbols from it.
# The project's own release presets ask for a self-contained program, stripped where it is
# installed.

# The probes of the options below build on the protections taken there.
include(${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake)

option(TICTACTOE_STATIC "Link the game statically (static-pie where the C library can), so that it needs no runtime libraries" OFF)
option(TICTACTOE_STRIP "Strip the game where it is installed (and so packaged); a Windows program or WebAssembly module where it is linked" OFF)

# The oldest Windows that the program runs on, as its header says: Vista, 6.0, as the threads
# library that the C++ runtime links calls GetTickCount64.
set(TICTACTOE_WINDOWS_NAME "Windows Vista")
set(TICTACTOE_WINDOWS_MAJOR 6)
set(TICTACTOE_WINDOWS_MINOR 0)
# The DLLs that every Windows has, of those a program built here may import; advapi32.dll gives
# the stack protector its random canary.
set(TICTACTOE_WINDOWS_SYSTEM_DLLS kernel32.dll msvcrt.dll advapi32.dll)

if(WIN32 AND TICTACTOE_STATIC)
  # Every program of the build, the tests too, carries its C++ runtime, so that it needs only
  # the DLLs of Windows itself, whichever toolchain built it (doc/packaging.md names those that
  # a build without it needs beside the program).
  add_link_options(-static)
endif()

if(TICTACTOE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # static-pie where the C library can relocate itself (rcrt1.o), with its relative relocations
  # packed, so that it relocates itself in a few steps, not thousands.
  tictactoe_probe(tictactoe_static_pie COMPILE -fPIE LINK -static-pie)
  tictactoe_probe(tictactoe_packed_relocations COMPILE -fPIE LINK -static-pie -Wl,-z,pack-relative-relocs)
endif()

# Links TARGET as the options and the platform ask, at a random address wherever it can be:
# static-pie or static, else a PIE, as CMake links one.
function(tictactoe_link target)
  # A static program holds only the runtime code and data that it uses: the C++ runtime's
  # archives are built a function or object to a section, so the linker can leave the rest out,
  # and every page less is a page fault less at each start.
  if(TICTACTOE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
    # As the link's last words, after CMake's own -fPIE -pie, which would otherwise undo them.
    if(tictactoe_static_pie)
      target_link_libraries(${target} PRIVATE -static-pie $<$<BOOL:${tictactoe_packed_relocations}>:-Wl,-z,pack-relative-relocs>)
    else()
      target_link_libraries(${target} PRIVATE -static)
    endif()
  endif()
  # The same program from the same source: no link time in a Windows program's header.
  if(WIN32 AND NOT MSVC)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    target_link_options(
      ${target} PRIVATE
      -Wl,--major-subsystem-version,${TICTACTOE_WINDOWS_MAJOR},--minor-subsystem-version,${TICTACTOE_WINDOWS_MINOR}
      -Wl,--major-os-version,${TICTACTOE_WINDOWS_MAJOR},--minor-os-version,${TICTACTOE_WINDOWS_MINOR})
  endif()
  # A Windows program and a WebAssembly module are stripped where they are linked: objcopy
  # would stamp a Windows program with the time of day, and the page embeds the module as linked.
  if(TICTACTOE_STRIP AND (WIN32 OR WASI))
    target_link_options(${target} PRIVATE -s)
  endif()
  # What the linker took into the program: scripts/package names each runtime in it, with its
  # notice and where its source is.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32)
    target_link_options(${target} PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/${target}.map)
  endif()
endfunction()

# tictactoe_install_program(TARGET DESTINATION): installs the program; with TICTACTOE_STRIP, a
# Linux one without its symbols and the toolchains' version notes (.comment), which tell a user
# nothing.
function(tictactoe_install_program target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  if(TICTACTOE_STRIP AND NOT WIN32 AND NOT WASI)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endfunction()
