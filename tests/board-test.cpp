/*
 * Puts marks straight into the global b, through load or with placeMark, and then asks the rules
 * what they make of the position. The board and the player outlive a test, so the fixture resets
 * both before each one, and loops over several positions reset or reload the board themselves. The
 * lines are listed here by cell number, apart from the rules' own table, so a line missing there
 * fails here.
 */
#include "board.h"

#include "util.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class board_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        allocBoard();
        player = 'X';
    }
};

// The eight lines by cell number.
constexpr std::array<std::array<int, 3>, 8> lines{{
    {1, 2, 3},
    {4, 5, 6},
    {7, 8, 9},
    {1, 4, 7},
    {2, 5, 8},
    {3, 6, 9},
    {1, 5, 9},
    {3, 5, 7},
}};

char other(char mark) { return mark == 'X' ? 'O' : 'X'; }

TEST_F(board_test, fresh_board_holds_the_digits_and_no_outcome)
{
    // The fixture has already set the digits; overwriting them proves that allocBoard writes all
    // nine itself.
    b.fill('?');
    allocBoard();
    EXPECT_EQ(std::string(b.begin(), b.end()), "123456789");
    for (int cell = 1; cell <= 9; ++cell) {
        EXPECT_TRUE(checkFree(cell)) << cell;
    }
    EXPECT_FALSE(checkDraw());
    EXPECT_FALSE(checkWin('X'));
    EXPECT_FALSE(checkWin('O'));
}

TEST_F(board_test, every_line_wins_for_its_mark_only)
{
    for (const char mark : {'X', 'O'}) {
        for (const auto& line : lines) {
            // Marks left from the previous line could complete another one.
            allocBoard();
            for (const int cell : line) {
                b[static_cast<std::size_t>(cell - 1)] = mark;
            }
            EXPECT_TRUE(checkWin(mark)) << mark << " on " << line[0] << line[1] << line[2];
            EXPECT_FALSE(checkWin(other(mark))) << mark << " on " << line[0] << line[1] << line[2];
        }
    }
}

TEST_F(board_test, a_line_with_one_cell_of_the_other_mark_does_not_win)
{
    for (const char mark : {'X', 'O'}) {
        for (const auto& line : lines) {
            for (const int odd : line) {
                allocBoard();
                for (const int cell : line) {
                    // With X on 1, 2, 3 and odd at 2, the board reads XOX456789.
                    b[static_cast<std::size_t>(cell - 1)] = cell == odd ? other(mark) : mark;
                }
                EXPECT_FALSE(checkWin(mark)) << mark << " with " << other(mark) << " on " << odd;
                EXPECT_FALSE(checkWin(other(mark))) << mark << " with " << other(mark) << " on " << odd;
            }
        }
    }
}

TEST_F(board_test, full_board_without_a_line_is_a_draw)
{
    load("XOXXOOOXX");
    EXPECT_FALSE(checkWin('X'));
    EXPECT_FALSE(checkWin('O'));
    EXPECT_TRUE(checkDraw());
}

TEST_F(board_test, full_board_with_a_line_is_a_win_and_full)
{
    // X holds 7, 8, 9. checkDraw only says that no cell is free, so a game has to ask checkWin
    // first.
    load("OXOOOXXXX");
    EXPECT_TRUE(checkWin('X'));
    EXPECT_FALSE(checkWin('O'));
    EXPECT_TRUE(checkDraw());
}

TEST_F(board_test, one_free_cell_is_no_draw_wherever_it_is)
{
    for (std::size_t free = 0; free < 9; ++free) {
        load("XOXXOOOXX");
        // A cell is free only while it holds its own digit: index 4 needs '5'.
        b[free] = static_cast<char>('1' + free);
        EXPECT_FALSE(checkDraw()) << "cell " << free + 1 << " free";
    }
}

TEST_F(board_test, placing_takes_the_cell_for_the_player_to_move)
{
    placeMark(5);
    switchPlayer();
    EXPECT_EQ(player, 'O');
    placeMark(9);
    switchPlayer();
    EXPECT_EQ(player, 'X');
    EXPECT_EQ(std::string(b.begin(), b.end()), "1234X678O");
    EXPECT_FALSE(checkFree(5));
    EXPECT_FALSE(checkFree(9));
    EXPECT_TRUE(checkFree(1));
}

TEST_F(board_test, blanking_empties_only_the_free_cells)
{
    load("XX3OO6789");
    blankFree();
    EXPECT_EQ(std::string(b.begin(), b.end()), "XX OO    ");
}

} // namespace
