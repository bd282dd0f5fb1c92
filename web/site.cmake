# Writes the page's two made files into SITE: xterm.js without its source map's reference, as
# the map is not shipped, and tictactoe-module.js, which holds MODULE in base64.
cmake_minimum_required(VERSION 3.25)

file(READ "${XTERM}" xterm)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" xterm "${xterm}")
file(WRITE "${SITE}/xterm.js" "${xterm}")

execute_process(COMMAND base64 --wrap=0 "${MODULE}" OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${SITE}/tictactoe-module.js" "// The game, a WebAssembly module, in base64.\n// eslint-disable-next-line no-unused-vars\nconst tictactoeModule = \"${encoded}\";\n")
