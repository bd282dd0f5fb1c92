# How the game is linked: self-contained where that is asked for, stripped in release builds.

if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(tictactoe_release ON)
else()
  set(tictactoe_release OFF)
endif()

option(TICTACTOE_STATIC "Link the game statically, so that it needs no runtime libraries" ${tictactoe_release})

# Links TARGET as the options and the platform ask.
function(tictactoe_link target)
  if(TICTACTOE_STATIC)
    target_link_options(${target} PRIVATE -static)
  endif()
  if(tictactoe_release AND NOT MSVC)
    target_link_options(${target} PRIVATE -s)
  endif()
endfunction()
