# Run by cpack on the files of the .deb before it is made: Debian keeps games in /usr/games.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/${CPACK_TICTACTOE_BINDIR}/tictactoe" "${root}/games/tictactoe")
file(REMOVE_RECURSE "${root}/${CPACK_TICTACTOE_BINDIR}")
