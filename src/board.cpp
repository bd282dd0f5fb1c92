// The game's state and its rules: free cells, lines of three, a full board.
#include "board.h"

#include <algorithm>
#include <array>
#include <cstddef>

std::array<char, cellCount> b{};
char player = 'X';

namespace {

// The eight lines by position, in the order they are tested.
constexpr std::array<std::array<std::size_t, 3>, 8> lines{{
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},
    {0, 3, 6},
    {1, 4, 7},
    {2, 5, 8},
    {0, 4, 8},
    {2, 4, 6},
}};

char digitOf(std::size_t position) { return static_cast<char>('1' + position); }

std::size_t positionOf(int cell) { return static_cast<std::size_t>(cell - 1); }

} // namespace

// Named for what it prepares: the board is static storage and nothing is allocated.
void allocBoard()
{
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = digitOf(i);
    }
}

bool checkFree(int cell) { return b[positionOf(cell)] == digitOf(positionOf(cell)); }

void placeMark(int cell) { b[positionOf(cell)] = player; }

void switchPlayer() { player = player == 'X' ? 'O' : 'X'; }

bool checkWin(char mark)
{
    return std::any_of(lines.begin(), lines.end(), [mark](const auto& line) {
        return std::all_of(line.begin(), line.end(), [mark](std::size_t i) { return b[i] == mark; });
    });
}

bool checkDraw()
{
    for (int cell = 1; cell <= cellCount; ++cell) {
        if (checkFree(cell)) {
            return false;
        }
    }
    return true;
}

void blankFree()
{
    for (int cell = 1; cell <= cellCount; ++cell) {
        if (checkFree(cell)) {
            b[positionOf(cell)] = ' ';
        }
    }
}
