#include "screens.h"

#include "board.h"
#include "util.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

// A screen as the game must draw it, from the texts the other tests use too.
struct Composed {
    const char* name;
    std::string_view draws; // head, board, win or draw
    const char* cells;      // the board loaded before drawing
    char mark;              // the mark a win screen names
    const char* screen;
};

// Named in test names and failures by its name, not its bytes.
void PrintTo(const Composed& screen, std::ostream* out) { *out << screen.name; }

constexpr Composed composed[] = {
#include "screens.inc"
};

class screens_test : public ::testing::TestWithParam<Composed> {
protected:
    void SetUp() override { allocBoard(); }
};

std::string draw(const Composed& expected)
{
    if (expected.draws == "head") {
        return capture(printHead);
    }
    if (expected.draws == "board") {
        return capture(printBoard);
    }
    if (expected.draws == "win") {
        return capture([&] { printWin(expected.mark); });
    }
    return capture(printDraw);
}

TEST_P(screens_test, draws_exactly_the_composed_screen)
{
    load(GetParam().cells);
    EXPECT_EQ(draw(GetParam()), GetParam().screen)
        << "The expected screen is composed by tests/e2e/compose.py from the game's texts in "
           "tools/texts.py;\n"
           "after changing a text, run tests/e2e/compose.py to write tests/screens.inc anew.";
}

INSTANTIATE_TEST_SUITE_P(screens, screens_test, ::testing::ValuesIn(composed),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(win_screen, leaves_the_cells_nobody_took_blank_on_the_board)
{
    load("XXX4O678O");
    capture([] { printWin('X'); });
    EXPECT_EQ(std::string(b.begin(), b.end()), "XXX O   O");
}

} // namespace
