// Everything drawn in the window: the emptied window with its title, the board, the end screens.
#pragma once

void printHead();
void printBoard();
void printWin(char mark);
void printDraw();
