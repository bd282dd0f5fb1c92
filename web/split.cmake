# Cuts the page's module, MODULE, in two with wasm-split (WASM_SPLIT): FIRST, what runs until the
# game first waits for input, and REST. What runs that far is measured: the module, instrumented,
# runs through the page's own host until then (split-profile.js, with NODE). The names by which
# the rest imports from the first part begin with the module's hash, so that the parts of two
# builds, as a stale cache might mix them, fail to link rather than run together.
cmake_minimum_required(VERSION 3.25)

get_filename_component(dir "${FIRST}" DIRECTORY)
execute_process(COMMAND "${WASM_SPLIT}" --instrument "${MODULE}" -o "${dir}/tictactoe-profiled.wasm"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/split-profile.js" "${dir}/tictactoe-profiled.wasm"
                        "${dir}/tictactoe-start.profile" COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${MODULE}" hash)
string(SUBSTRING "${hash}" 0 12 hash)
execute_process(COMMAND "${WASM_SPLIT}" "${MODULE}" --profile "${dir}/tictactoe-start.profile" --export-prefix "${hash}."
                        -o1 "${FIRST}" -o2 "${REST}" COMMAND_ERROR_IS_FATAL ANY)
