# Writes the page's made files into SITE: xterm.js, from XTERM, the ES module that xterm.js
# ships (a quarter smaller gzipped than its other build, and quicker to compile and run), made a
# plain script, as a page opened from the disk can load no module: one function, xtermModule(),
# which runs the module and returns its Terminal, so that the page runs it in a task of its own,
# after the task that compiles it, and a slow phone's browser is held up by neither for long;
# without its source map's reference, as the map is not shipped; and marked to be compiled whole
# while it downloads, which spares a phone's main thread compiling each part as it first runs;
# tictactoe-module.js, which holds MODULE in base64; index.html with what its first paint needs
# in it; and sw.js, the service worker of WORKER (worker.cmake).
cmake_minimum_required(VERSION 3.25)

file(READ "${XTERM}" xterm)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" xterm "${xterm}")
string(REGEX MATCH "export ?{ ?([A-Za-z0-9_$]+) as Terminal ?};?[ \n]*$" export "${xterm}")
if(export)
  string(REPLACE "${export}" "return ${CMAKE_MATCH_1};" xterm "${xterm}")
  string(REGEX MATCH "(^|[;}\n])(export|import)[ {*]" other "${xterm}")
endif()
if(NOT export OR other)
  message(FATAL_ERROR "${XTERM} does not end by exporting Terminal alone, or imports something")
endif()
file(WRITE "${SITE}/xterm.js"
  "//# allFunctionsCalledOnLoad\n// eslint-disable-next-line no-unused-vars\nfunction xtermModule() {\n\"use strict\";\n${xterm}\n}\n")

execute_process(COMMAND base64 --wrap=0 "${MODULE}" OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${SITE}/tictactoe-module.js" "// The game, a WebAssembly module, in base64.\n// eslint-disable-next-line no-unused-vars\nconst tictactoeModule = \"${encoded}\";\n")

# What the first paint needs goes into index.html itself, so that the game's first screen shows
# laid out once the page's one file has come: the style sheets, and the small scripts that lay
# the screen out before the rest has loaded.
file(READ "${SITE}/index.html" page)
foreach(part xterm.css:style style.css:style game-texts.js:script wrap.js:script layout.js:script)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 name)
  list(GET part 1 element)
  if(element STREQUAL "style")
    set(reference "<link rel=\"stylesheet\" href=\"${name}\" />")
  else()
    set(reference "<script src=\"${name}\"></script>")
  endif()
  string(FIND "${page}" "${reference}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html does not load ${name} as ${reference}")
  endif()
  file(READ "${SITE}/${name}" content)
  string(REPLACE "${reference}" "<${element}>\n${content}</${element}>" page "${page}")
  file(REMOVE "${SITE}/${name}")
endforeach()
file(WRITE "${SITE}/index.html" "${page}")

include("${CMAKE_CURRENT_LIST_DIR}/worker.cmake")
