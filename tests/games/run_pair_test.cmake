# Packs two game projects and plays them at the same time, headless and at room
# speed, then compares what each wrote (its output.txt with its expected.txt).
#   GAMES: the two project folders, ";"-separated
#   WORK:  a scratch folder; each game runs in a subfolder named after its folder
# Session queries go to the loopback only, on a discovery port of this run's own,
# so that runs at the same time never meet and nothing reaches a real network.
file(REMOVE_RECURSE ${WORK})
string(RANDOM LENGTH 4 ALPHABET 0123456789 salt)
math(EXPR port "40000 + ${salt}")
set(commands)
foreach(game ${GAMES})
  get_filename_component(name ${game} NAME)
  file(MAKE_DIRECTORY ${WORK}/${name})
  execute_process(COMMAND ${PACK} ${game} -o ${WORK}/${name}/game.zgd --seed 1
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "packing ${game} failed (${rc}):\n${out}${err}")
  endif()
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E chdir ${WORK}/${name}
    ${CMAKE_COMMAND} -E env ZANDOR_NET_DISCOVERY=127.0.0.1:${port}
    ${RUN} --headless --max-steps 900 ${WORK}/${name}/game.zgd)
endforeach()
# Several commands of one execute_process run at the same time.
execute_process(${commands} RESULTS_VARIABLE codes OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
foreach(game ${GAMES})
  get_filename_component(name ${game} NAME)
  list(POP_FRONT codes rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "running ${name} exited with ${rc}:\n${out}${err}")
  endif()
  if(NOT EXISTS ${WORK}/${name}/output.txt)
    message(FATAL_ERROR "${name} wrote no output.txt:\n${out}${err}")
  endif()
  file(READ ${WORK}/${name}/output.txt actual)
  file(READ ${game}/expected.txt expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${name}: output.txt differs from expected.txt\n--- expected\n${expected}\n--- actual\n${actual}")
  endif()
endforeach()
