// The screens: an emptied window with the title, the board, and the win and draw screens.
#include "screens.h"

#include "board.h"

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string_view>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr const char* title = "\t   TIC TAC TOE\t\t\t by Quelmorvath";
constexpr const char* spacer = "\t     |     |     ";
constexpr const char* rowPrefix = "\t  ";
constexpr const char* separator = "  |  ";
constexpr const char* divider = "\t-----|-----|-----";

#ifndef _WIN32
// TERM unset, empty or "dumb" names a terminal without cursor control, such as an editor's
// shell buffer; every other terminal in use takes the VT sequences.
bool terminalClears()
{
    const char* const term = std::getenv("TERM"); // NOLINT(concurrency-mt-unsafe): one thread
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}
#endif

void clearWindow()
{
    std::cout.flush();
#if defined(_WIN32)
    // The console's own command; its result does not matter, the screen is drawn either way.
    static_cast<void>(std::system("cls")); // NOLINT(cert-env33-c): running "cls" is the point
#else
    // A terminal is emptied with VT sequences, scroll-back included, as "cls" empties the whole
    // console buffer. A pipe, a file, or a terminal that says it cannot clear gets nothing, so
    // that it holds only the game's text. Asked once: it does not change, and asking leaves
    // errno set.
    static const bool clears = isatty(STDOUT_FILENO) != 0 && terminalClears();
    if (clears) {
        std::cout << "\x1b[H\x1b[2J\x1b[3J" << std::flush;
    }
#endif
}

// Row 0, 1 or 2 of cells, top to bottom, between its spacers.
void printRow(std::size_t row)
{
    const std::size_t first = 3 * row;
    std::cout << spacer << std::endl;
    std::cout << rowPrefix << b[first] << separator << b[first + 1] << separator << b[first + 2] << std::endl;
    std::cout << spacer << std::endl;
}

} // namespace

void printHead()
{
    clearWindow();
    std::cout << std::endl;
    std::cout << title << std::endl;
    std::cout << std::endl;
}

void printBoard()
{
    printRow(0);
    std::cout << divider << std::endl;
    printRow(1);
    std::cout << divider << std::endl;
    printRow(2);
}

void printWin(char mark)
{
    // The final board shows only the marks: cells nobody took are left empty.
    blankFree();
    printHead();
    printBoard();
    std::cout << "\n     CONGRATULATIONS! Player " << mark << " has won!" << std::endl;
}

void printDraw()
{
    printHead();
    printBoard();
    std::cout << "\n     DRAW! It's the cat's game :P" << std::endl;
}
