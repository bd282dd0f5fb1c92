"use strict";
// A WASI preview 1 host for one run of a command module on the page's main thread. The module
// reads standard input through fd_read; where no input is there yet, binaryen's Asyncify
// (wasm-opt --asyncify) unwinds the module's stack, the page goes on, and the read is rewound
// and completed once input comes. So the game waits for a line without a worker, shared
// memory or any special header from the server.
//
// Streams 0, 1 and 2 are a terminal: fd_fdstat_get says character device, without the rights
// to seek or tell, which is what isatty() asks; and TERM names one that takes the VT sequence
// the game clears its window with, which the page's screen takes.

// eslint-disable-next-line no-unused-vars
const WasiHost = (() => {
  const SUCCESS = 0;
  const EBADF = 8;
  const ESPIPE = 70;
  const FILETYPE_CHARACTER_DEVICE = 2;
  const RIGHT_FD_READ = 1n << 1n;
  const RIGHT_FD_WRITE = 1n << 6n;
  const RIGHT_POLL_FD_READWRITE = 1n << 27n;

  // The page is 64 KiB; Asyncify keeps the unwound stack there, after an 8-byte header.
  const PAGE = 65536;

  // What proc_exit throws to leave the module at once.
  class Exit {
    constructor(status) {
      this.status = status;
    }
  }

  // The environment the game sees, the same wherever this host runs it: a VT terminal.
  const ENVIRONMENT = { TERM: "xterm-256color" };

  // Runs module (a WebAssembly.Module) to its end and resolves to its exit status.
  //   input:     read(max) gives at most max bytes (a Uint8Array; empty at the end of input),
  //              or null where nothing has been typed yet; wait() resolves once read() has an
  //              answer, or to "interrupt" when the run is to end as by SIGINT
  //   output:    output(fd, bytes) shows what the module writes on standard output or error
  async function run(module, { input, output }) {
    let instance = null;
    let header = 0;
    let waiting = null;
    let rewinding = false;

    const memory = () => new DataView(instance.exports.memory.buffer);
    const bytes = (at, length) => new Uint8Array(instance.exports.memory.buffer, at, length);
    const buffers = (iovs, count) =>
      Array.from({ length: count }, (_, i) =>
        bytes(memory().getUint32(iovs + 8 * i, true), memory().getUint32(iovs + 8 * i + 4, true)),
      );
    const environment = Object.entries(ENVIRONMENT).map(([name, value]) => new TextEncoder().encode(`${name}=${value}\0`));

    const imports = {
      fd_write(fd, iovs, count, written) {
        if (fd !== 1 && fd !== 2) {
          return EBADF;
        }
        let total = 0;
        for (const buffer of buffers(iovs, count)) {
          output(fd, buffer.slice());
          total += buffer.length;
        }
        memory().setUint32(written, total, true);
        return SUCCESS;
      },
      fd_read(fd, iovs, count, read) {
        if (fd !== 0) {
          return EBADF;
        }
        if (rewinding) {
          instance.exports.asyncify_stop_rewind();
          rewinding = false;
        }
        const targets = buffers(iovs, count);
        const chunk = input.read(targets.reduce((sum, target) => sum + target.length, 0));
        if (chunk === null) {
          // Nothing typed yet: unwind, and come back here once there is.
          memory().setUint32(header, header + 8, true);
          memory().setUint32(header + 4, header + PAGE, true);
          instance.exports.asyncify_start_unwind(header);
          waiting = input.wait();
          return SUCCESS;
        }
        let at = 0;
        for (const target of targets) {
          const part = chunk.subarray(at, at + target.length);
          target.set(part);
          at += part.length;
        }
        memory().setUint32(read, at, true);
        return SUCCESS;
      },
      fd_fdstat_get(fd, stat) {
        if (fd < 0 || fd > 2) {
          return EBADF;
        }
        const view = memory();
        view.setUint8(stat, FILETYPE_CHARACTER_DEVICE);
        view.setUint16(stat + 2, 0, true);
        view.setBigUint64(stat + 8, (fd === 0 ? RIGHT_FD_READ : RIGHT_FD_WRITE) | RIGHT_POLL_FD_READWRITE, true);
        view.setBigUint64(stat + 16, 0n, true);
        return SUCCESS;
      },
      fd_seek(fd) {
        return fd >= 0 && fd <= 2 ? ESPIPE : EBADF;
      },
      fd_close(fd) {
        return fd >= 0 && fd <= 2 ? SUCCESS : EBADF;
      },
      environ_sizes_get(count, size) {
        memory().setUint32(count, environment.length, true);
        memory().setUint32(size, environment.reduce((sum, entry) => sum + entry.length, 0), true);
        return SUCCESS;
      },
      environ_get(pointers, buffer) {
        let at = buffer;
        environment.forEach((entry, i) => {
          memory().setUint32(pointers + 4 * i, at, true);
          bytes(at, entry.length).set(entry);
          at += entry.length;
        });
        return SUCCESS;
      },
      // Random bytes, which newer C libraries ask for (getentropy, arc4random); crypto gives at
      // most 64 KiB at a time.
      random_get(at, length) {
        for (let done = 0; done < length; done += PAGE) {
          crypto.getRandomValues(bytes(at + done, Math.min(PAGE, length - done)));
        }
        return SUCCESS;
      },
      proc_exit(status) {
        throw new Exit(status);
      },
    };
    // An import that this host lacks would fail the run at its first call, or not at all: it
    // fails here, by name, when the module is made (the page's build runs it first).
    const lacking = WebAssembly.Module.imports(module).filter(
      (entry) => entry.module !== "wasi_snapshot_preview1" || !(entry.name in imports),
    );
    if (lacking.length > 0) {
      throw new Error(`the module imports ${lacking.map((entry) => `${entry.module}.${entry.name}`).join(", ")}, which this host does not provide`);
    }

    instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
    // A page of its own for the unwound stack, grown before the module's allocator starts.
    header = instance.exports.memory.grow(1) * PAGE;
    try {
      instance.exports._start();
      while (waiting !== null) {
        instance.exports.asyncify_stop_unwind();
        if ((await waiting) === "interrupt") {
          return 130; // 128 + SIGINT, as a shell shows a program that an interrupt ended
        }
        waiting = null;
        rewinding = true;
        instance.exports.asyncify_start_rewind(header);
        instance.exports._start();
      }
      return 0;
    } catch (error) {
      if (error instanceof Exit) {
        return error.status;
      }
      throw error;
    }
  }

  return { run };
})();
