# Writes the page's made files into SITE: the game's module, MODULE, named by its content, so
# that a page asks for its own build's module alone, and in base64 in tictactoe-module.js, for a
# page opened from the disk; index.html with the style sheets and scripts that it names inside
# it, so that the first screen shows laid out, and the game plays, once that one file has come;
# and sw.js, the service worker of WORKER (worker.cmake).
cmake_minimum_required(VERSION 3.25)

file(SHA256 "${MODULE}" hash)
string(SUBSTRING "${hash}" 0 16 hash)
set(module "tictactoe-${hash}.wasm")
file(COPY_FILE "${MODULE}" "${SITE}/${module}")
execute_process(COMMAND base64 --wrap=0 "${MODULE}" OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${SITE}/tictactoe-module.js" "// The game, a WebAssembly module, in base64.\n// eslint-disable-next-line no-unused-vars\nconst tictactoeModule = \"${encoded}\";\n")

file(READ "${SITE}/index.html" page)
string(REGEX REPLACE "[ ]*<!--([^-]|-[^-])*-->\n?" "" page "${page}")
set(named "data-module=\"tictactoe.wasm\"")
string(FIND "${page}" "${named}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "index.html does not name its module as ${named}")
endif()
string(REPLACE "${named}" "data-module=\"${module}\"" page "${page}")

string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[^\"]+\" />|<script src=\"[^\"]+\"></script>" references "${page}")
foreach(reference IN LISTS references)
  string(REGEX MATCH "(href|src)=\"([^\"]+)\"" _ "${reference}")
  set(name "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${SITE}/${name}")
    message(FATAL_ERROR "index.html names ${name}, which the build does not make")
  endif()
  if(reference MATCHES "^<link")
    set(element style)
  else()
    set(element script)
  endif()
  file(READ "${SITE}/${name}" content)
  if(element STREQUAL "style")
    # Its comments are the source's; what comes before the screen costs a slow network most.
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" content "${content}")
  endif()
  string(REPLACE "${reference}" "<${element}>\n${content}</${element}>" page "${page}")
  file(REMOVE "${SITE}/${name}")
endforeach()
file(WRITE "${SITE}/index.html" "${page}")

include("${CMAKE_CURRENT_LIST_DIR}/worker.cmake")
