# Installing, and what scripts/package needs to make the packages of a build from its install:
# a .deb and a .tar.gz on Linux, a .zip and an installer on Windows, a .zip of the module and one
# of the page for WASI.
include(GNUInstallDirs)

set(TICTACTOE_PUBLISHER "The tictactoe developers")
set(TICTACTOE_MAINTAINER "${TICTACTOE_PUBLISHER} <tictactoe@example.org>")

if(WIN32)
  # The .zip holds the program with its README and notices beside it, for Windows' editors.
  # scripts/package adds LICENSE.txt, the notices of what the link took into the program.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TICTACTOE_SYSTEM windows-x86)
    set(TICTACTOE_WINDOWS_KIND "the 32-bit program, for 32-bit and 64-bit Windows alike")
  else()
    set(TICTACTOE_SYSTEM windows-x64)
    set(TICTACTOE_WINDOWS_KIND "the 64-bit program, for 64-bit Windows; the 32-bit one runs there too")
  endif()
  configure_file(doc/windows-readme.txt.in README.txt @ONLY NEWLINE_STYLE DOS)
  set(tictactoe_bindir .)
  tictactoe_install_program(tictactoe ${tictactoe_bindir})
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  set(TICTACTOE_DEBIAN_ARCH "")
elseif(WASI)
  # The WASI program by itself, and the page (web/) in a .zip with its README and notices.
  configure_file(doc/web-readme.txt.in README.txt @ONLY)
  configure_file(doc/wasi-readme.txt.in README-wasi.txt @ONLY)
  set(TICTACTOE_SYSTEM web)
  set(TICTACTOE_DEBIAN_ARCH "")
  # The C++ runtime that the compiler links into the module, whose Debian package the notices
  # name, whichever LLVM the compiler is.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=${CMAKE_CXX_COMPILER_TARGET} -print-file-name=libc++.a
                  OUTPUT_VARIABLE TICTACTOE_CXX_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  # The manual page is dated by the release it belongs to: the top entry of NEWS.md.
  file(STRINGS NEWS.md releases REGEX "^## ")
  list(GET releases 0 release)
  string(REGEX MATCH "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" TICTACTOE_RELEASE_DATE "${release}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS NEWS.md)
  configure_file(doc/tictactoe.6.in tictactoe.6 @ONLY)
  set(tictactoe_bindir ${CMAKE_INSTALL_BINDIR})
  tictactoe_install_program(tictactoe ${tictactoe_bindir})
  install(FILES ${PROJECT_BINARY_DIR}/tictactoe.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  # The machine as the .tar.gz is named for it, as Debian names it, and as RPM does.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    set(machine x86_64)
    set(TICTACTOE_DEBIAN_ARCH amd64)
    set(TICTACTOE_RPM_ARCH x86_64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(machine aarch64)
    set(TICTACTOE_DEBIAN_ARCH arm64)
    set(TICTACTOE_RPM_ARCH aarch64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(machine armhf)
    set(TICTACTOE_DEBIAN_ARCH armhf)
    set(TICTACTOE_RPM_ARCH armv7hl)
  else()
    set(machine ${CMAKE_SYSTEM_PROCESSOR})
    set(TICTACTOE_DEBIAN_ARCH ${CMAKE_SYSTEM_PROCESSOR})
    set(TICTACTOE_RPM_ARCH ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(TICTACTOE_SYSTEM linux-${machine})
  # The .tar.gz's README.txt, beside the program.
  configure_file(doc/linux-readme.txt.in README.txt @ONLY)

  # Installed-Size and Built-Using are filled in by scripts/package.
  set(INSTALLED_SIZE @INSTALLED_SIZE@)
  set(BUILT_USING @BUILT_USING@)
  configure_file(packaging/debian/control.in debian/control @ONLY)
endif()

# The flags that the game's code is compiled with, for the .rpm's header.
string(JOIN " " TICTACTOE_COMPILE_FLAGS ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${tictactoe_build_type}}
            ${tictactoe_hardening_compile})
if(CMAKE_POSITION_INDEPENDENT_CODE)
  string(APPEND TICTACTOE_COMPILE_FLAGS " -fPIE")
endif()
string(STRIP "${TICTACTOE_COMPILE_FLAGS}" TICTACTOE_COMPILE_FLAGS)
configure_file(packaging/package.env.in package.env @ONLY)
