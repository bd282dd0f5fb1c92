# Writes SITE/sw.js, the page's service worker, from WORKER: the files a served page loads, and
# its cache named by their content, so that any change to any file makes a new worker, which
# takes every file afresh.
#   cmake -D SITE=DIR -D WORKER=sw.js -P worker.cmake
cmake_minimum_required(VERSION 3.25)

# A served page fetches the module itself, never the script that carries it.
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files tictactoe-module.js sw.js)
list(SORT files)
set(contents "")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND contents "${hash}  ${name}\n")
endforeach()
string(SHA256 hash "${contents}")
string(SUBSTRING "${hash}" 0 16 hash)

list(TRANSFORM files PREPEND "\"")
list(TRANSFORM files APPEND "\"")
list(JOIN files ", " FILES)
file(READ "${WORKER}" worker)
string(REPLACE "@CACHE@" "tictactoe-${hash}" worker "${worker}")
string(REPLACE "@FILES@" "\"./\", ${FILES}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
