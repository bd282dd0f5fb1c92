#include "screens.h"

#include "board.h"
#include "util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class screens_test : public ::testing::Test {
protected:
    void SetUp() override { allocBoard(); }
};

const std::string head = "\n\t   TIC TAC TOE\t\t\t by Quelmorvath\n\n";

// The eleven lines of a board around its three cell rows, given as they are drawn.
std::string board(const std::string& top, const std::string& middle, const std::string& bottom)
{
    const std::string spacer = "\t     |     |     \n";
    const std::string divider = "\t-----|-----|-----\n";
    return spacer + top + "\n" + spacer + divider + spacer + middle + "\n" + spacer + divider + spacer +
           bottom + "\n" + spacer;
}

TEST_F(screens_test, fresh_board_is_eleven_lines_with_the_digits)
{
    EXPECT_EQ(capture(printBoard), "\t     |     |     \n"
                                   "\t  1  |  2  |  3\n"
                                   "\t     |     |     \n"
                                   "\t-----|-----|-----\n"
                                   "\t     |     |     \n"
                                   "\t  4  |  5  |  6\n"
                                   "\t     |     |     \n"
                                   "\t-----|-----|-----\n"
                                   "\t     |     |     \n"
                                   "\t  7  |  8  |  9\n"
                                   "\t     |     |     \n");
}

TEST_F(screens_test, board_shows_each_cell_as_it_stands)
{
    load("X2O4X6O8X");
    EXPECT_EQ(capture(printBoard), board("\t  X  |  2  |  O", "\t  4  |  X  |  6", "\t  O  |  8  |  X"));
}

TEST_F(screens_test, head_is_an_empty_line_the_title_and_an_empty_line)
{
    EXPECT_EQ(capture(printHead), head);
}

TEST_F(screens_test, win_screen_blanks_the_cells_nobody_took)
{
    load("XXX4O678O");
    EXPECT_EQ(capture([] { printWin('X'); }),
              head + board("\t  X  |  X  |  X", "\t     |  O  |   ", "\t     |     |  O") +
                  "\n     CONGRATULATIONS! Player X has won!\n");
    EXPECT_EQ(std::string(b.begin(), b.end()), "XXX O   O");
}

TEST_F(screens_test, win_screen_names_the_mark_given)
{
    load("OOOXX6X89");
    const std::string screen = capture([] { printWin('O'); });
    EXPECT_NE(screen.find("\n     CONGRATULATIONS! Player O has won!\n"), std::string::npos) << screen;
}

TEST_F(screens_test, draw_screen_shows_the_full_board_and_the_draw_text)
{
    load("XOXXOOOXX");
    EXPECT_EQ(capture(printDraw), head +
                                      board("\t  X  |  O  |  X", "\t  X  |  O  |  O", "\t  O  |  X  |  X") +
                                      "\n     DRAW! It's the cat's game :P\n");
}

} // namespace
