# Makes the packages of a build and checks them: what each holds, that the program in each is
# the one the build installs, and that the game installed from them plays. On Linux also checks
# what `cmake --install` puts where, and runs lintian on the .deb.
#
# -D BUILD=dir       the build tree        -D WORK=dir       where to make and unpack them
# -D PACKAGE=path    scripts/package       -D PROGRAM=path   the program, as installed
# -D BINDIR=path     where it is installed, under the prefix (. on Windows)
# -D MANDIR=path     where the manual pages are installed, under the prefix
# -D SHIPPED=ON      the program is built as it is shipped: static, stripped
# -D VERSION=x.y.z   the project version   -D WINDOWS=ON     a Windows build (a .zip, an .msi)
# -D CASE=path       an end-to-end case to play with the installed game
# -D RUN_CASE=path   run-case.cmake    -D SYSTEM=name    the packages' system, as in their names
# -D DEBIAN_ARCH=name  the .deb's architecture  -D RPM_ARCH=name  the .rpm's
# -D RPMLINT_CONFIG=path  rpmlint's settings for the project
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

# expect_notices(FILE): FILE names each runtime file that the link map shows in the program.
function(expect_notices notices_file)
  file(READ "${BUILD}/tictactoe.map" map)
  string(REGEX MATCHALL "\n/[^\n(]+\\(" members "${map}") # archive members taken in
  string(REGEX MATCHALL "\nLOAD /[^\n]+\\.o" objects "${map}")
  file(READ "${notices_file}" notices)
  # A list of files may be folded across lines.
  string(REGEX REPLACE "[\r\n]+" " " notices "${notices}")
  set(named "")
  foreach(entry ${members} ${objects})
    string(REGEX REPLACE ".*/([^/(]+)\\(?$" "\\1" name "${entry}")
    string(FIND "${notices}" " ${name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${notices_file} does not name ${name}, which the program carries")
    endif()
    list(APPEND named ${name})
  endforeach()
  list(REMOVE_DUPLICATES named)
  message(STATUS "${notices_file} names each runtime file in the program: ${named}")
endfunction()

run(${PACKAGE} ${BUILD} ${WORK})
# What cmake --install makes, under a prefix of its own: the program that each package holds.
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/prefix")
set(installed "${WORK}/prefix/${BINDIR}/${PROGRAM}")
expect_file("${installed}")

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
  # The program installed, byte for byte, and texts with Windows' line ends.
  file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${WORK}/zip")
  set(top "${WORK}/zip/tictactoe-${VERSION}-${SYSTEM}")
  run(${CMAKE_COMMAND} -E compare_files "${top}/tictactoe.exe" "${installed}")
  foreach(text README.txt LICENSE.txt)
    file(READ "${top}/${text}" bytes HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
    if(NOT bytes MATCHES "0d 0a " OR bytes MATCHES "(^|[^d] )0a ")
      message(FATAL_ERROR "${text} in ${zip} does not have CR LF line ends throughout")
    endif()
  endforeach()
  expect_notices("${top}/LICENSE.txt")
  # Notepad shows every line whole, and the README says which Windows the program is for.
  string(REPEAT "[^\r\n]" 81 longer_than_80)
  foreach(text README.txt LICENSE.txt)
    file(READ "${top}/${text}" content)
    if(content MATCHES "${longer_than_80}")
      message(FATAL_ERROR "${text} in ${zip} has a line longer than 80 characters: ${CMAKE_MATCH_0}")
    endif()
  endforeach()
  file(READ "${top}/README.txt" readme)
  string(REPLACE "\r\n" " " readme "${readme}")
  if(SYSTEM STREQUAL "windows-x86")
    set(kind "the 32-bit program, for 32-bit and 64-bit Windows")
  else()
    set(kind "the 64-bit program, for 64-bit Windows")
  endif()
  if(NOT readme MATCHES "${kind}")
    message(FATAL_ERROR "README.txt in ${zip} does not say that it holds ${kind}")
  endif()
  # The installer: the same files, and the same bytes when made again.
  set(msi "${WORK}/tictactoe-${VERSION}-${SYSTEM}.msi")
  expect_file("${msi}")
  run(msiextract -C "${WORK}/msi" "${msi}")
  if(NOT out STREQUAL "Programs/tictactoe/tictactoe.exe\nPrograms/tictactoe/README.txt\nPrograms/tictactoe/LICENSE.txt\n")
    message(FATAL_ERROR "${msi} holds:\n${out}")
  endif()
  foreach(file tictactoe.exe README.txt LICENSE.txt)
    run(${CMAKE_COMMAND} -E compare_files "${WORK}/msi/Programs/tictactoe/${file}" "${top}/${file}")
  endforeach()
  run(${PACKAGE} ${BUILD} ${WORK}/again)
  run(${CMAKE_COMMAND} -E compare_files "${msi}" "${WORK}/again/tictactoe-${VERSION}-${SYSTEM}.msi")
  message(STATUS "${msi}: the program and texts of the .zip, the same bytes when made again")
  return()
endif()

# The .deb: its fields, its files where Debian puts a game's, and the game played from there.
set(deb "${WORK}/tictactoe_${VERSION}_${DEBIAN_ARCH}.deb")
expect_file("${deb}")
run(dpkg-deb --info "${deb}")
message(STATUS "${out}")
foreach(field "Package: tictactoe" "Version: ${VERSION}" "Architecture: ${DEBIAN_ARCH}" "Section: games"
              "Built-Using: [a-z0-9.+-]+ \\(= [^)]+\\)" "Description: tic-tac-toe for two players at one keyboard"
              "MIT licence")
  if(NOT out MATCHES "${field}")
    message(FATAL_ERROR "dpkg-deb --info ${deb} does not show '${field}'")
  endif()
endforeach()
run(dpkg-deb -x "${deb}" "${WORK}/deb")
expect_file("${WORK}/deb/usr/games/tictactoe")
expect_file("${WORK}/deb/usr/share/man/man6/tictactoe.6.gz")
expect_file("${WORK}/deb/usr/share/doc/tictactoe/copyright")
expect_file("${WORK}/deb/usr/share/doc/tictactoe/changelog.gz")
run(${CMAKE_COMMAND} -E compare_files "${WORK}/deb/usr/games/tictactoe" "${installed}")
expect_notices("${WORK}/deb/usr/share/doc/tictactoe/copyright")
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

# Debian's own checks find nothing at all, pedantic and informational ones included, in the
# package of a program built as it is shipped: no unused override, no needless section.
find_program(lintian lintian)
if(lintian AND SHIPPED)
  run(${lintian} --pedantic --display-info "${deb}")
  string(REGEX REPLACE "running with root privileges is not recommended!\n?" "" out "${out}")
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "lintian --pedantic --display-info ${deb}:\n${out}")
  endif()
endif()

# The .rpm, installed into an empty root as Fedora's rpm would install it, played from there,
# and without a fault that rpmlint finds, with the project's settings. Every query opens that
# root's database, as the machine may have none of its own.
set(rpm "${WORK}/tictactoe-${VERSION}-1.${RPM_ARCH}.rpm")
expect_file("${rpm}")
file(REMOVE_RECURSE "${WORK}/rpmroot")
run(rpm --root "${WORK}/rpmroot" --initdb)
run(rpm --root "${WORK}/rpmroot" -qp --queryformat "%{NAME} %{VERSION}-%{RELEASE} %{ARCH} %{LICENSE}" "${rpm}")
if(NOT out MATCHES "^tictactoe ${VERSION}-1 ${RPM_ARCH} MIT AND ")
  message(FATAL_ERROR "${rpm} is: ${out}")
endif()
# A static program asks for nothing but rpm's own features, and says which libraries it carries.
run(rpm --root "${WORK}/rpmroot" -qp --requires "${rpm}")
string(REGEX REPLACE "rpmlib\\([^)]+\\) <= [^\n]+\n" "" others "${out}")
if(NOT others STREQUAL "")
  message(FATAL_ERROR "${rpm} requires more than rpm's features:\n${others}")
endif()
run(rpm --root "${WORK}/rpmroot" -qp --provides "${rpm}")
if(NOT out MATCHES "bundled\\(glibc\\) = [0-9.]+\n" OR NOT out MATCHES "bundled\\(libstdc\\+\\+\\) = [0-9.]+\n")
  message(FATAL_ERROR "${rpm} does not say that it carries glibc and libstdc++:\n${out}")
endif()
run(rpm --root "${WORK}/rpmroot" -qp --queryformat "%{PLATFORM}|%{OPTFLAGS}" "${rpm}")
if(out MATCHES "debian|^[^|]*\\|-O2 -g$")
  message(FATAL_ERROR "${rpm}'s header describes another build: ${out}")
endif()
# Debian 12's rpm installs on Debian only when forced; Debian 13's has no such option. rpm
# installs into a root by changing root into it, which only root may: an ordinary user is root
# for it in a user namespace of its own.
execute_process(COMMAND rpm --force-debian --version RESULT_VARIABLE unforced OUTPUT_QUIET ERROR_QUIET)
if(unforced)
  set(force "")
else()
  set(force --force-debian)
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  set(as_root "")
else()
  set(as_root unshare --user --map-root-user)
endif()
run(${as_root} rpm ${force} --root "${WORK}/rpmroot" -i --ignorearch "${rpm}")
foreach(packaged usr/share/man/man6/tictactoe.6.gz usr/share/licenses/tictactoe/LICENSE
                  usr/share/licenses/tictactoe/COPYRIGHT usr/share/doc/tictactoe/NEWS.md)
  expect_file("${WORK}/rpmroot/${packaged}")
endforeach()
run(${CMAKE_COMMAND} -E compare_files "${WORK}/rpmroot/usr/bin/tictactoe" "${installed}")
expect_notices("${WORK}/rpmroot/usr/share/licenses/tictactoe/COPYRIGHT")
play("${WORK}/rpmroot/usr/bin/tictactoe")
# Removed, it leaves nothing of its own behind, its folders included.
run(${as_root} rpm ${force} --root "${WORK}/rpmroot" -e tictactoe)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${WORK}/rpmroot" "${WORK}/rpmroot/usr/*")
list(FILTER left INCLUDE REGEX "tictactoe")
if(left)
  message(FATAL_ERROR "rpm -e left behind: ${left}")
endif()
find_program(rpmlint rpmlint)
if(rpmlint AND SHIPPED)
  run(${rpmlint} -c "${RPMLINT_CONFIG}" "${rpm}")
  if(NOT out MATCHES "\n 1 packages and 0 specfiles checked; 0 errors, 0 warnings")
    message(FATAL_ERROR "rpmlint ${rpm}:\n${out}")
  endif()
endif()

set(tgz "${WORK}/tictactoe-${VERSION}-${SYSTEM}.tar.gz")
expect_file("${tgz}")
# The .tar.gz, unpacked anywhere: in its one folder the program, ready to run, its manual page,
# a README and the notices.
file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${WORK}/tgz")
set(folder "tictactoe-${VERSION}-${SYSTEM}")
set(top "${WORK}/tgz/${folder}")
file(GLOB files RELATIVE "${WORK}/tgz" "${WORK}/tgz/*" "${top}/*")
set(expected COPYRIGHT LICENSE README.txt tictactoe tictactoe.6)
list(TRANSFORM expected PREPEND "${folder}/")
if(NOT files STREQUAL "${folder};${expected}")
  message(FATAL_ERROR "${tgz} holds: ${files}")
endif()
run(${CMAKE_COMMAND} -E compare_files "${top}/tictactoe" "${installed}")
expect_notices("${top}/COPYRIGHT")
play("${top}/tictactoe")
# Its README's install steps, run as they stand from its folder, into a prefix that does not
# exist yet; then the game and the manual page from there.
file(STRINGS "${top}/README.txt" steps REGEX "^    (prefix=|install )")
list(LENGTH steps count)
if(count LESS 3)
  message(FATAL_ERROR "${top}/README.txt has no install steps: ${steps}")
endif()
list(TRANSFORM steps REPLACE "^    prefix=.*" "prefix='${WORK}/installed/usr/local'")
string(REPLACE ";" "\n" steps "${steps}")
execute_process(COMMAND sh -e -c "${steps}" WORKING_DIRECTORY "${top}" RESULT_VARIABLE status ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the README's install steps failed:\n${steps}\n${out}")
endif()
play("${WORK}/installed/usr/local/bin/tictactoe")
if(man)
  run(${man} --warnings -l "${WORK}/installed/usr/local/share/man/man6/tictactoe.6")
endif()

# cmake --install's own.
expect_file("${WORK}/prefix/${MANDIR}/man6/tictactoe.6")
play("${installed}")
