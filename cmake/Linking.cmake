# How the game is linked: self-contained where that is asked for, stripped in release builds.

if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(tictactoe_release ON)
else()
  set(tictactoe_release OFF)
endif()

# A fully static program is built and tested only for Linux and Windows; elsewhere (macOS, the
# BSDs) the system's C library is meant to be linked dynamically, and is by default.
if(tictactoe_release AND (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32))
  set(tictactoe_static_default ON)
else()
  set(tictactoe_static_default OFF)
endif()
option(TICTACTOE_STATIC "Link the game statically, so that it needs no runtime libraries" ${tictactoe_static_default})

# The oldest Windows that the program runs on, as its header says: Vista, 6.0, as the threads
# library that the C++ runtime links calls GetTickCount64.
set(TICTACTOE_WINDOWS_NAME "Windows Vista")
set(TICTACTOE_WINDOWS_MAJOR 6)
set(TICTACTOE_WINDOWS_MINOR 0)

# Links TARGET as the options and the platform ask, at a random address wherever it can be:
# static-pie or static, else a PIE. Apple's linker has no -s.
function(tictactoe_link target)
  # A static program holds only the runtime code and data that it uses: the C++ runtime's
  # archives are built a function or object to a section, so the linker can leave the rest out,
  # and every page less is a page fault less at each start.
  if(TICTACTOE_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
    # That is still a megabyte of code, of which a game runs a few hundred functions spread
    # through all of it, and each page of it that runs first is a page fault.
    # cmake/startup-order.ld (written by scripts/startup-order) lists the code a game runs, so
    # that the linker packs it into a few pages; a linker that takes no such script (gold) links
    # as before.
    if(tictactoe_ordered)
      target_link_options(${target} PRIVATE -Wl,-T,${tictactoe_startup_order})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${tictactoe_startup_order})
    endif()
  endif()
  if(TICTACTOE_STATIC AND tictactoe_static_pie)
    target_link_options(${target} PRIVATE -static-pie $<$<BOOL:${tictactoe_packed_relocations}>:-Wl,-z,pack-relative-relocs>)
  elseif(TICTACTOE_STATIC)
    target_link_options(${target} PRIVATE -static)
  elseif(tictactoe_pie)
    target_link_options(${target} PRIVATE -pie)
  endif()
  # The same program from the same source: no link time in a Windows program's header.
  if(WIN32 AND NOT MSVC)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    target_link_options(
      ${target} PRIVATE
      -Wl,--major-subsystem-version,${TICTACTOE_WINDOWS_MAJOR},--minor-subsystem-version,${TICTACTOE_WINDOWS_MINOR}
      -Wl,--major-os-version,${TICTACTOE_WINDOWS_MAJOR},--minor-os-version,${TICTACTOE_WINDOWS_MINOR})
  endif()
  if(tictactoe_release AND NOT MSVC AND NOT APPLE)
    target_link_options(${target} PRIVATE -s)
  endif()
  # The toolchains' version notes (.comment) tell a user nothing; the shipped program goes without.
  if(tictactoe_release AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                                                           $<TARGET_FILE:${target}>)
  endif()
  # What the linker took into the program: scripts/package names each runtime in it, with its
  # notice and where its source is.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32)
    target_link_options(${target} PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/${target}.map)
  endif()
endfunction()
