# Makes the packages of a build and checks them: what each holds, that the program in each is
# the build's own, and that the game installed from them plays. On Linux also checks what
# `cmake --install` puts where, and runs lintian on the .deb.
#
# -D BUILD=dir       the build tree        -D WORK=dir       where to make and unpack them
# -D PACKAGE=path    scripts/package       -D GAME=path      the build's program
# -D SHIPPED=ON      the program is built as it is shipped: static, stripped
# -D VERSION=x.y.z   the project version   -D WINDOWS=ON     a Windows build (a .zip)
# -D CASE=path       an end-to-end case to play with the installed game
# -D RUN_CASE=path   run-case.cmake    -D SYSTEM=name    the packages' system, as in their names
# -D DEBIAN_ARCH=name  the .deb's architecture
# -D LAUNCHER=list   optional, what runs a program of the target (an emulator)

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()

function(play game)
  run(${CMAKE_COMMAND} -D GAME=${game} -D CASE=${CASE} -D ACTUAL=${WORK}/play.actual "-D LAUNCHER=${LAUNCHER}" -P
      ${RUN_CASE})
  message(STATUS "played ${game}")
endfunction()

run(${PACKAGE} ${BUILD} ${WORK})

if(WINDOWS)
  set(zip "${WORK}/tictactoe-${VERSION}-${SYSTEM}.zip")
  expect_file("${zip}")
  run(${CMAKE_COMMAND} -E tar tf "${zip}")
  string(REPLACE "\n" ";" entries "${out}")
  set(files "")
  foreach(entry ${entries})
    get_filename_component(name "${entry}" NAME) # empty for a folder
    if(name)
      list(APPEND files "${name}")
    endif()
  endforeach()
  list(SORT files)
  if(NOT files STREQUAL "LICENSE.txt;README.txt;tictactoe.exe")
    message(FATAL_ERROR "${zip} holds:\n${out}")
  endif()
  message(STATUS "${zip}:\n${out}")
  # The program the tests ran, byte for byte, and texts with Windows' line ends.
  file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${WORK}/zip")
  set(top "${WORK}/zip/tictactoe-${VERSION}-${SYSTEM}")
  run(${CMAKE_COMMAND} -E compare_files "${top}/tictactoe.exe" "${GAME}")
  foreach(text README.txt LICENSE.txt)
    file(READ "${top}/${text}" bytes HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
    if(NOT bytes MATCHES "0d 0a " OR bytes MATCHES "(^|[^d] )0a ")
      message(FATAL_ERROR "${text} in ${zip} does not have CR LF line ends throughout")
    endif()
  endforeach()
  return()
endif()

# The .deb: its fields, its files where Debian puts a game's, and the game played from there.
set(deb "${WORK}/tictactoe_${VERSION}_${DEBIAN_ARCH}.deb")
expect_file("${deb}")
run(dpkg-deb --info "${deb}")
message(STATUS "${out}")
foreach(field "Package: tictactoe" "Version: ${VERSION}" "Architecture: ${DEBIAN_ARCH}" "Section: games"
              "Description: tic-tac-toe for two players at one keyboard" "MIT licence")
  if(NOT out MATCHES "${field}")
    message(FATAL_ERROR "dpkg-deb --info ${deb} does not show '${field}'")
  endif()
endforeach()
run(dpkg-deb -x "${deb}" "${WORK}/deb")
expect_file("${WORK}/deb/usr/games/tictactoe")
expect_file("${WORK}/deb/usr/share/man/man6/tictactoe.6.gz")
expect_file("${WORK}/deb/usr/share/doc/tictactoe/copyright")
expect_file("${WORK}/deb/usr/share/doc/tictactoe/changelog.gz")
run(${CMAKE_COMMAND} -E compare_files "${WORK}/deb/usr/games/tictactoe" "${GAME}")
if(EXISTS "${WORK}/deb/usr/bin")
  message(FATAL_ERROR "the .deb has /usr/bin: a game goes to /usr/games")
endif()
play("${WORK}/deb/usr/games/tictactoe")

# The manual page reads without complaint.
find_program(man man)
if(man)
  run(${man} --warnings -l "${WORK}/deb/usr/share/man/man6/tictactoe.6.gz")
  if(out MATCHES "warning")
    message(FATAL_ERROR "the manual page has faults:\n${out}")
  endif()
endif()

# Debian's own checks find no error and no warning, pedantic ones included, in the package of
# a program built as it is shipped.
find_program(lintian lintian)
if(lintian AND SHIPPED)
  run(${lintian} --pedantic --fail-on error,warning "${deb}")
  message(STATUS "lintian --pedantic ${deb}:\n${out}")
endif()

# The .tar.gz, unpacked anywhere.
set(tgz "${WORK}/tictactoe-${VERSION}-${SYSTEM}.tar.gz")
expect_file("${tgz}")
file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${WORK}/tgz")
play("${WORK}/tgz/tictactoe-${VERSION}-${SYSTEM}/bin/tictactoe")

# cmake --install, under a prefix of its own.
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/prefix")
expect_file("${WORK}/prefix/share/man/man6/tictactoe.6")
play("${WORK}/prefix/bin/tictactoe")
