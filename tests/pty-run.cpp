// Runs a command on a new pseudo-terminal, as if typed at: its standard input is copied to the
// terminal with echo off, then the terminal's end-of-file key, and everything the command
// writes to the terminal is copied to standard output. Exits with the command's status.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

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

// Appends what fd has to data until a read fails or ends, or, with a timeout in milliseconds,
// until nothing has come for that long. Returns false when the reading failed or ended.
bool readInto(std::string& data, int fd, int timeout = -1)
{
    char chunk[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, timeout);
        if (polled == 0) {
            return true;
        }
        const ssize_t n = polled > 0 ? read(fd, chunk, sizeof chunk) : -1;
        if (n > 0) {
            data.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return false;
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
    std::string input;
    readInto(input, STDIN_FILENO);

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
    int replica = -1;
    if (openpty(&terminal, &replica, nullptr, &mode, &size) != 0) {
        std::perror("pty-run: openpty");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("pty-run: fork");
        return 2;
    }
    if (child == 0) {
        close(terminal);
        if (login_tty(replica) == 0) {
            execvp(argv[1], argv + 1);
        }
        std::perror("pty-run");
        _exit(127);
    }
    // Canonical input holds whole lines for the command; the end-of-file key after them ends
    // a last line that has no line end, and then reads as the end of input.
    writeAll(terminal, input + "\x04\x04");

    // This end holds the terminal open until the command has ended, so that its last writes
    // are read before its closing of the terminal ends the reading. Then what is left is read:
    // first whatever has arrived, then, with the terminal closed, until it says so.
    std::string output;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (!readInto(output, terminal, 10)) {
            waitpid(child, &status, 0);
            break;
        }
    }
    readInto(output, terminal, 20);
    close(replica);
    readInto(output, terminal);
    std::fwrite(output.data(), 1, output.size(), stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
