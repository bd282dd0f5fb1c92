# Cross-builds the 64-bit Windows console program with mingw-w64; tests run under wine.
set(TICTACTOE_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
