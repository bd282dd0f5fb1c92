# WASI, the WebAssembly System Interface, whose programs are named .wasm.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
