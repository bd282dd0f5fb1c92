# Sanitizers for every target of the build, game and tests alike.

set(TICTACTOE_SANITIZERS "" CACHE STRING "Sanitizers to build with, such as address;undefined")

if(TICTACTOE_SANITIZERS)
  list(JOIN TICTACTOE_SANITIZERS "," sanitizers)
  add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${sanitizers})
endif()
