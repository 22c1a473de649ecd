# Builds the test library from zt_ext.c with the system's C compiler: once into
# the copied project (the package's library file) and once beside the packed
# game (the game's own external_define).
find_program(CC NAMES cc gcc clang REQUIRED)
foreach(out ${PROJECT}/extensions/zt.so ${WORK}/zt.so)
  execute_process(COMMAND ${CC} -shared -fPIC -O1 -o ${out} ${GAME}/zt_ext.c RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the test library failed:\n${err}")
  endif()
endforeach()
