// Ends as its one argument asks: with that exit status, or by an illegal instruction.
// Run the way the game is run, it shows that the runner passes a status through and reports a
// crash as a failure, never as a pass.
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return EXIT_FAILURE;
    }
    if (std::string_view(argv[1]) == "crash") {
        __builtin_trap();
    }
    return std::atoi(argv[1]);
}
