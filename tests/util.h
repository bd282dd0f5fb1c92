// Helpers shared by the unit tests.
#pragma once

#include "board.h"

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

// WASI has no dup(); its tests run with standard output on a pipe already.
#if !defined(_WIN32) && !defined(__wasi__)
#define TICTACTOE_REDIRECT_STDOUT
#include <fcntl.h>
#include <unistd.h>
#endif

// Sets the nine cells from a string in reading order, such as "XOX4O6789".
inline void load(std::string_view cells)
{
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = cells.at(i);
    }
}

// What draw() writes to std::cout. Standard output is pointed away from any terminal meanwhile,
// so that the screens are drawn as for a pipe, however the tests are started.
template <typename Draw> std::string capture(Draw draw)
{
#ifdef TICTACTOE_REDIRECT_STDOUT
    std::cout.flush();
    const int savedFd = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);
#endif
    std::ostringstream out;
    std::streambuf* const saved = std::cout.rdbuf(out.rdbuf());
    draw();
    std::cout.rdbuf(saved);
#ifdef TICTACTOE_REDIRECT_STDOUT
    dup2(savedFd, STDOUT_FILENO);
    close(savedFd);
#endif
    return out.str();
}
