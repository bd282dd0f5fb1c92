# Writes SITE/sw.js, the page's service worker, from WORKER: the files a served page loads, each
# with its SHA-256, by which the worker takes only its own build's files, and its cache named by
# their content, so that any change to any file makes a new worker.
#   cmake -D SITE=DIR -D WORKER=sw.js -P worker.cmake
cmake_minimum_required(VERSION 3.25)

# A served page fetches the module itself, never the script that carries it; the icons that a
# browser installs the page with, it keeps itself.
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files tictactoe-module.js sw.js)
list(FILTER files EXCLUDE REGEX "\\.png$")
list(SORT files)
set(contents "")
set(entries "")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND contents "${hash}  ${name}\n")
  # The page itself is asked for by its folder's address.
  if(name STREQUAL "index.html")
    set(name "./")
  endif()
  list(APPEND entries "[\"${name}\", \"${hash}\"]")
endforeach()
string(SHA256 hash "${contents}")
string(SUBSTRING "${hash}" 0 16 hash)

list(JOIN entries ",\n  " FILES)
file(READ "${WORKER}" worker)
string(REPLACE "@CACHE@" "tictactoe-${hash}" worker "${worker}")
string(REPLACE "@FILES@" "\n  ${FILES},\n" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
