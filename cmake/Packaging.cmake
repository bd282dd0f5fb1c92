# Installing, and the packages: a .deb and a .tar.gz on Linux, a .zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # The .zip holds the program with a short text beside it, both at its top.
  configure_file(doc/windows-readme.txt README.txt @ONLY NEWLINE_STYLE DOS)
  configure_file(LICENSE LICENSE.txt COPYONLY)
  install(TARGETS tictactoe RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME windows-x86)
  else()
    set(CPACK_SYSTEM_NAME windows-x64)
  endif()
else()
  configure_file(doc/tictactoe.6 tictactoe.6 @ONLY)
  install(TARGETS tictactoe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/tictactoe.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  set(CPACK_GENERATOR DEB TGZ)

  # The machine as the .tar.gz is named for it, and as Debian names it.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    set(machine x86_64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(machine aarch64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(machine armhf)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  else()
    set(machine ${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_SYSTEM_NAME linux-${machine})
endif()

set(CPACK_PACKAGE_NAME tictactoe)
set(CPACK_PACKAGE_VENDOR "The tictactoe developers")
set(CPACK_PACKAGE_CONTACT "The tictactoe developers <tictactoe@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tic-tac-toe for two players at one keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "A console game of tic-tac-toe (noughts and crosses) for two people who share one keyboard.
Players X and O take turns typing the number of a free cell; three marks in a line win, a full board is a draw.
Licensed under the MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ${tictactoe_release})
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A static program depends on no shared library.
if(NOT TICTACTOE_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian keeps games in /usr/games: the package moves the program there.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackGenerators.cmake)
set(CPACK_TICTACTOE_BINDIR ${CMAKE_INSTALL_BINDIR})

include(CPack)
