#!/usr/bin/env python3
"""Writes the C source of the replay: a program that makes exactly the game's writes and reads,
in the same order, and nothing else. The game's time against the replay's is what its own work
between those calls costs.

The calls are read from a trace of the game playing INPUT as the benchmark runs it, with
TERM=xterm: on a pseudo-terminal (pty), the input typed in at once and each read handed one
line, or with the input from a file and the output to a pipe (pipe). With --shell-clear the
replay empties the window as a program that runs clear through the shell would: where the game
writes its clearing sequence, the replay runs system("clear") instead.

    replay.py pty|pipe GAME INPUT OUTPUT.c [--shell-clear]
"""

import os
import pty
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
from texts import CLEAR  # noqa: E402  the game's clearing sequence

CALL = re.compile(r'^(read|write)\((\d+), "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, (\d+)\)\s+=\s+(\d+)')


def trace(on_terminal, game, input_path):
    """(call, bytes, size asked) for each read of standard input and write of standard output."""
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "trace")
        strace = ["strace", "-qq", "-o", log, "-e", "trace=read,write", "-e", "signal=none", "-s", "100000", "-xx"]
        environment = dict(os.environ, TERM="xterm")
        if on_terminal:
            pid, leader = pty.fork()
            if pid == 0:
                os.execvpe("strace", strace + [game], environment)
            os.write(leader, Path(input_path).read_bytes())
            while True:
                try:
                    if not os.read(leader, 65536):
                        break
                except OSError:
                    break
            _, status = os.waitpid(pid, 0)
            failed = os.waitstatus_to_exitcode(status) != 0
        else:
            with open(input_path, "rb") as data:
                run = subprocess.run(strace + [game], stdin=data, capture_output=True, env=environment, check=False)
            failed = run.returncode != 0
        if failed:
            sys.exit(f"replay.py: {game} failed")
        calls = []
        for line in Path(log).read_text(encoding="ascii").splitlines():
            call = CALL.match(line)
            if call and (call[1], call[2]) in (("read", "0"), ("write", "1")):
                calls.append((call[1], bytes.fromhex(call[3].replace("\\x", "")), int(call[4])))
        return calls


def c_string(data):
    return '"' + "".join(f"\\x{byte:02x}" for byte in data) + '"'


def source(calls, shell_clear):
    lines = [
        "/* Made by bench/replay.py from a trace of the game: its writes and reads, nothing else. */",
        "#include <stdlib.h>",
        "#include <unistd.h>",
        "",
        "int main(void)",
        "{",
        "    static char buffer[65536];",
    ]
    for call, data, size in calls:
        if call == "write" and shell_clear and data == CLEAR.encode("ascii"):
            lines.append('    if (system("clear") != 0) return 1;')
        elif call == "write":
            lines.append(f"    if (write(1, {c_string(data)}, {len(data)}) != {len(data)}) return 1;")
        else:
            lines.append(f"    if (read(0, buffer, {min(size, 65536)}) < 0) return 1;")
    lines += ["    return 0;", "}", ""]
    return "\n".join(lines)


def main():
    mode, game, input_path, output = sys.argv[1:5]
    calls = trace(mode == "pty", game, input_path)
    Path(output).write_text(source(calls, sys.argv[5:] == ["--shell-clear"]), encoding="ascii")
    writes = sum(1 for call in calls if call[0] == "write")
    print(f"replay: {writes} writes and {len(calls) - writes} reads")


if __name__ == "__main__":
    main()
