// The entry point: one game of two players at one keyboard, turn by turn, then a farewell.
#include "board.h"
#include "screens.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// At most this much of the last answer's line is thrown away before the wait for Enter.
constexpr std::streamsize restOfLineLimit = 1000;

// Flushes what is shown. When it cannot be written there is nobody to answer the game, so it
// stops rather than read on, and says why where a failure is reported.
void checkOutput()
{
    if (std::cout.flush()) {
        return;
    }
    const int error = errno; // still the failed write's: nothing has been written since
    std::cerr << "tictactoe: write error: " << std::strerror(error) << std::endl;
    std::exit(EXIT_FAILURE);
}

// Reads the next answer. Text that is not a number and the end of input read as 0, which quits.
// A number too large for an int keeps the clamped value the stream gives it, so it is turned
// down like any other number out of range, and reading goes on after its digits.
int readChoice()
{
    checkOutput();
    int choice = 0;
    if (std::cin >> choice) {
        return choice;
    }
    if (choice == 0) {
        return 0;
    }
    std::cin.clear();
    return choice;
}

// Asks the player to move until the answer is 0 or a free cell, and returns it.
int askCell()
{
    std::cout << "\n Player " << player << ": Enter a number to place your mark (0 to quit): ";
    for (;;) {
        const int choice = readChoice();
        if (choice == 0) {
            return 0;
        }
        if (choice < 1 || choice > cellCount) {
            std::cout << "\n Invalid choice.\n Enter a number between 1 and 9: ";
        } else if (!checkFree(choice)) {
            std::cout << "\n Place occupied.\n Enter another number between 1 and 9: ";
        } else {
            return choice;
        }
    }
}

// Says goodbye and keeps the window open until Enter, whatever was left on the answer's line.
void farewell()
{
    std::cout << "\n\t Thank you for playing!" << std::endl;
    checkOutput();
    std::cin.clear();
    std::cin.ignore(restOfLineLimit, '\n');
    std::cin.get();
}

} // namespace

int main()
{
    allocBoard();
    player = 'X';
    for (;;) {
        printHead();
        printBoard();
        const int choice = askCell();
        if (choice == 0) {
            break;
        }
        placeMark(choice);
        if (checkWin(player)) {
            printWin(player);
            break;
        }
        if (checkDraw()) {
            printDraw();
            break;
        }
        switchPlayer();
    }
    farewell();
    return 0;
}
