// Runs a command on a new pseudo-terminal, as if typed at: its standard input is copied to the
// terminal with echo off, then the terminal's end-of-file key, and everything the command
// writes to the terminal is copied to standard output. Exits with the command's status.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno != EINTR) {
            return false;
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

std::string readAll(int fd)
{
    std::string data;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            data.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return data; // EIO once the command and its children have closed the terminal
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: pty-run COMMAND [ARG...] <input\n", stderr);
        return 2;
    }
    const std::string input = readAll(STDIN_FILENO);

    termios mode{};
    cfmakeraw(&mode);
    mode.c_iflag = ICRNL;
    mode.c_oflag = OPOST | ONLCR;
    mode.c_lflag = ICANON | ISIG;
    mode.c_cflag = CS8 | CREAD;
    mode.c_cc[VEOF] = 4;
    mode.c_cc[VINTR] = 3;
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 100;

    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, &mode, &size);
    if (child < 0) {
        std::perror("pty-run: forkpty");
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("pty-run: exec");
        _exit(127);
    }
    // Canonical input holds whole lines for the command; the end-of-file key after them ends
    // a last line that has no line end, and then reads as the end of input.
    writeAll(terminal, input + "\x04\x04");
    const std::string output = readAll(terminal);
    std::fwrite(output.data(), 1, output.size(), stdout);

    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
