# Cross-builds the 32-bit Windows console program with mingw-w64; tests run under wine.
set(TICTACTOE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
