// Times programs on the same input, in rounds of one run each, and reports each one's median
// time and its median ratio, round by round, to the first two: a floor, and a replay that makes
// only the game's own writes and reads. Each round takes the programs in a new order: what one
// run leaves behind (freed pages, a busy other core) falls on every program alike, and drifts in
// the machine's speed fall on both sides of each ratio.
//   harness pipe|pty RUNS INPUT FLOOR=PROGRAM REPLAY=PROGRAM NAME=PROGRAM...
// On a pipe the input is a file on standard input and the output is drained from a pipe; on a
// pseudo-terminal both go through the terminal, as when a person plays.
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name;
    std::string path;
    std::vector<double> seconds;
    long peakKiB = 0;
};

void drain(int fd)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return;
        }
    }
}

// One run; returns its wall time in seconds.
double runOnce(Program& program, bool onTerminal, const std::string& inputPath, const std::string& input)
{
    const auto start = std::chrono::steady_clock::now();
    int output = -1;
    pid_t child = -1;
    if (onTerminal) {
        child = forkpty(&output, nullptr, nullptr, nullptr);
    } else {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        child = fork();
        if (child == 0) {
            const int in = open(inputPath.c_str(), O_RDONLY);
            dup2(in, STDIN_FILENO);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
        }
        close(fds[1]);
        output = fds[0];
    }
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (onTerminal) {
        static_cast<void>(write(output, input.data(), input.size()));
    }
    drain(output);
    close(output);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program.name.c_str());
        std::exit(1);
    }
    program.peakKiB = std::max(program.peakKiB, usage.ru_maxrss);
    return took.count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The program's time over the baseline's, round by round, and their median.
double medianRatio(const Program& program, const Program& baseline)
{
    std::vector<double> ratios;
    for (std::size_t run = 0; run < program.seconds.size(); ++run) {
        ratios.push_back(program.seconds[run] / baseline.seconds[run]);
    }
    return median(ratios);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fputs("usage: harness pipe|pty RUNS INPUT FLOOR=PROGRAM REPLAY=PROGRAM NAME=PROGRAM...\n",
                   stderr);
        return 2;
    }
    const bool onTerminal = std::string(argv[1]) == "pty";
    const int runs = std::atoi(argv[2]);
    const std::string inputPath = argv[3];
    std::ifstream file(inputPath, std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::vector<Program> programs;
    for (int i = 4; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        programs.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}, 0});
    }
    for (int warmUp = 0; warmUp < 5; ++warmUp) {
        for (auto& program : programs) {
            runOnce(program, onTerminal, inputPath, input);
        }
    }
    std::vector<Program*> order;
    for (auto& program : programs) {
        order.push_back(&program);
    }
    std::mt19937 shuffler(1); // the same orders at each run of the harness
    for (int run = 0; run < runs; ++run) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (Program* program : order) {
            program->seconds.push_back(runOnce(*program, onTerminal, inputPath, input));
        }
    }
    // The first program is the floor, the second the replay of the game's own calls.
    const Program& floor = programs.front();
    const Program& replay = programs.at(1);
    for (const auto& program : programs) {
        std::printf("| %s | %s | %.0f us | %.2f | %.2f | %ld KiB | %.2f |\n", program.name.c_str(),
                    onTerminal ? "pty" : "pipe", median(program.seconds) * 1e6, medianRatio(program, floor),
                    medianRatio(program, replay), program.peakKiB,
                    static_cast<double>(program.peakKiB) / static_cast<double>(floor.peakKiB));
    }
    return 0;
}
