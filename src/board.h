// The game's state: the nine cells and the mark of the player to move, and the rules over them.
#pragma once

#include <array>

// The board's cells, numbered 1 to 9 in reading order.
constexpr int cellCount = 9;

// Cell n is b[n - 1]. A free cell holds its own digit, a taken one the mark 'X' or 'O' of
// whoever took it.
extern std::array<char, cellCount> b;

// The mark of the player to move: 'X' or 'O'.
extern char player;

void allocBoard();
bool checkFree(int cell);
void placeMark(int cell);
void switchPlayer();
bool checkWin(char mark);
bool checkDraw();

// Turns every free cell into a space; only for showing the final board once play is over.
void blankFree();
