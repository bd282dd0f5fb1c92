# Writes the page's made files into SITE: xterm.js without its source map's reference, as the
# map is not shipped, and marked to be compiled whole while it downloads, which spares a phone's
# main thread compiling each part as it first runs; tictactoe-module.js, which holds MODULE in
# base64; and sw.js, the service worker of WORKER, with the release's VERSION and every file a
# served page loads.
cmake_minimum_required(VERSION 3.25)

file(READ "${XTERM}" xterm)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" xterm "${xterm}")
file(WRITE "${SITE}/xterm.js" "//# allFunctionsCalledOnLoad\n${xterm}")

execute_process(COMMAND base64 --wrap=0 "${MODULE}" OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${SITE}/tictactoe-module.js" "// The game, a WebAssembly module, in base64.\n// eslint-disable-next-line no-unused-vars\nconst tictactoeModule = \"${encoded}\";\n")

# A served page fetches the module itself, never the script that carries it.
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files tictactoe-module.js)
list(SORT files)
list(TRANSFORM files PREPEND "\"")
list(TRANSFORM files APPEND "\"")
list(JOIN files ", " FILES)
set(FILES "\"./\", ${FILES}")
file(READ "${WORKER}" worker)
string(REPLACE "@VERSION@" "${VERSION}" worker "${worker}")
string(REPLACE "@FILES@" "${FILES}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
