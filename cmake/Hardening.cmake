# The compiler's and linker's protections, for every target of the build. Each option is tried
# first on a small program, with those already taken, and is taken only where the compiler and
# the linker build it without a single warning: each compiler and target gets what it supports.
# Where the flags that the build was given (a distribution's CFLAGS, CXXFLAGS, CPPFLAGS and
# LDFLAGS) already choose a protection, on or off, at any level, their choice stands.

include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

# Uses what the protections guard: a local array, a fortified call, an indexed std::array.
set(tictactoe_hardening_probe
    "#include <array>
#include <cstddef>
#include <cstring>
int main(int argc, char** argv)
{
    std::array<char, 16> name{};
    std::strncpy(name.data(), argv[0], name.size() - 1);
    return name[static_cast<std::size_t>(argc) % name.size()];
}")

set(tictactoe_hardening_compile "")
set(tictactoe_hardening_link "")

string(TOUPPER "${CMAKE_BUILD_TYPE}" tictactoe_build_type)
set(tictactoe_given_flags
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${tictactoe_build_type}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${tictactoe_build_type}}")

# tictactoe_probe(RESULT [COMPILE option...] [LINK option...]): whether the probe builds with
# the options on top of those already taken.
function(tictactoe_probe result)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMPILE;LINK")
  string(MAKE_C_IDENTIFIER "tictactoe_probe ${arg_COMPILE} ${arg_LINK}" id)
  string(JOIN " " CMAKE_REQUIRED_FLAGS ${tictactoe_hardening_compile} ${arg_COMPILE} -O2)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${tictactoe_hardening_link} ${arg_LINK})
  set(CMAKE_REQUIRED_QUIET ON)
  # Any warning, the compiler's or the linker's, says the option is not for this target.
  check_cxx_source_compiles("${tictactoe_hardening_probe}" ${id} FAIL_REGEX "warning:")
  set(${result} ${${id}} PARENT_SCOPE)
endfunction()

# tictactoe_harden([UNLESS regex] [COMPILE option...] [LINK option...]): takes the options, as
# one group, where the probe builds with them and the given flags match no UNLESS;
# tictactoe_hardened tells whether it did.
macro(tictactoe_harden)
  cmake_parse_arguments(tictactoe_harden "" "UNLESS" "COMPILE;LINK" ${ARGN})
  if(DEFINED tictactoe_harden_UNLESS AND tictactoe_given_flags MATCHES "${tictactoe_harden_UNLESS}")
    set(tictactoe_hardened OFF)
  else()
    tictactoe_probe(tictactoe_hardened COMPILE ${tictactoe_harden_COMPILE} LINK ${tictactoe_harden_LINK})
  endif()
  if(tictactoe_hardened)
    list(APPEND tictactoe_hardening_compile ${tictactoe_harden_COMPILE})
    list(APPEND tictactoe_hardening_link ${tictactoe_harden_LINK})
  endif()
endmacro()

# Stack protection; mingw-w64 links its support, libssp, from the linker's line.
tictactoe_harden(UNLESS "-f(no-)?stack-protector" COMPILE -fstack-protector-strong LINK -fstack-protector-strong)
# Windows programs probe every new stack page already (__chkstk), and GCC 12 for x64 Windows
# fails on large frames with the option.
if(NOT WIN32)
  tictactoe_harden(UNLESS "-f(no-)?stack-clash-protection" COMPILE -fstack-clash-protection)
endif()

# Fortified library calls need the optimiser's knowledge of object sizes.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  tictactoe_harden(UNLESS "_FORTIFY_SOURCE" COMPILE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
endif()

# Bounds checks in the standard library, in every build: an index past the board stops the
# program with a message instead of writing past it. libc++ 14 checks them at debug level 0.
# A question, not a failure either way: quiet, as the probes are.
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("#include <cstddef>
#ifndef _LIBCPP_VERSION
#error not libc++
#endif
int main() { return 0; }" tictactoe_libcxx)
unset(CMAKE_REQUIRED_QUIET)
if(tictactoe_libcxx)
  tictactoe_harden(UNLESS "_LIBCPP_DEBUG" COMPILE -D_LIBCPP_DEBUG=0)
else()
  tictactoe_harden(UNLESS "_GLIBCXX_ASSERTIONS" COMPILE -D_GLIBCXX_ASSERTIONS)
endif()

# Clang before 16 takes zeroed locals only behind a flag that says one knows it is going.
tictactoe_harden(UNLESS "-ftrivial-auto-var-init" COMPILE -ftrivial-auto-var-init=zero)
if(NOT tictactoe_hardened)
  tictactoe_harden(UNLESS "-ftrivial-auto-var-init" COMPILE -ftrivial-auto-var-init=zero
                   -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
endif()

# Control-flow protection, each machine its own; some compilers let the other's pass unused.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i.86)")
  tictactoe_harden(UNLESS "-fcf-protection" COMPILE -fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)")
  tictactoe_harden(UNLESS "-mbranch-protection" COMPILE -mbranch-protection=standard)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Read-only relocations, bound at start-up, and a stack that cannot run code.
  tictactoe_harden(UNLESS "-z,?(norelro|lazy|execstack)" LINK -Wl,-z,relro,-z,now,-z,noexecstack)
  # Code in pages of its own, so that no constant or table can be run: the linker's default on
  # x86-64, not on ARM or RISC-V.
  tictactoe_harden(UNLESS "-z,?noseparate-code" LINK -Wl,-z,separate-code)
  # The game at a random address: position-independent code everywhere, as CMake itself compiles
  # and links it, and the game linked as a PIE, or static-pie where the C library can relocate
  # itself (rcrt1.o); see Linking.cmake. A build that turns position independence off has it off.
  if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
elseif(WIN32)
  # Address space layout randomisation and data execution prevention, high-entropy on x64.
  tictactoe_harden(LINK -Wl,--dynamicbase,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    tictactoe_harden(LINK -Wl,--high-entropy-va)
  endif()
endif()

message(STATUS "Hardening: ${tictactoe_hardening_compile} ${tictactoe_hardening_link}")
# As taken, for the tests that check them and the packages that name them.
set(tictactoe_hardening_options ${tictactoe_hardening_compile} ${tictactoe_hardening_link})
# For C++ only: the Windows resource compiler takes none of them.
list(TRANSFORM tictactoe_hardening_compile REPLACE ".+" "$<$<COMPILE_LANGUAGE:CXX>:\\0>" OUTPUT_VARIABLE cxx_only)
add_compile_options(${cxx_only})
add_link_options(${tictactoe_hardening_link})
