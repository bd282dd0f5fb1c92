# WASI, the WebAssembly System Interface: a system CMake does not know yet.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
