# Packs one game project, plays it headless and compares what it wrote.
#   GAME: the project folder (holds expected.txt and optionally args.txt)
#   WORK: a scratch folder; the game runs with it as the working folder
#   ARGS: runner options in place of args.txt (optional)
# The game writes "output.txt" in its working folder; the test passes when
# that file equals expected.txt and the files listed in expected_gone.txt are
# gone. Without expected.txt only the exit status is checked. args.txt holds
# extra runner options (default: --max-steps 100); %GAME% in it is the project
# folder. A project with a prepare.cmake is copied to WORK/project first, and
# that script (with GAME, PROJECT and WORK set) makes what the copy and the
# game need before it is packed.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(PROJECT ${GAME})
if(EXISTS ${GAME}/prepare.cmake)
  set(PROJECT ${WORK}/project)
  file(COPY ${GAME}/ DESTINATION ${PROJECT})
  include(${GAME}/prepare.cmake)
endif()
execute_process(COMMAND ${PACK} ${PROJECT} -o ${WORK}/game.zgd --seed 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing ${GAME} failed (${rc}):\n${out}${err}")
endif()
set(args "--max-steps 100")
if(DEFINED ARGS)
  set(args "${ARGS}")
elseif(EXISTS ${GAME}/args.txt)
  file(STRINGS ${GAME}/args.txt args)
endif()
# %GAME% stands for the project folder (e.g. a recording kept beside the game).
string(REPLACE "%GAME%" "${GAME}" args "${args}")
separate_arguments(args UNIX_COMMAND "${args}")
execute_process(COMMAND ${RUN} --headless --unthrottled ${args} ${WORK}/game.zgd
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
set(expected_rc 0)
if(EXISTS ${GAME}/expected_status.txt)
  file(STRINGS ${GAME}/expected_status.txt expected_rc)
endif()
if(NOT rc STREQUAL expected_rc)
  message(FATAL_ERROR "running ${GAME} exited with ${rc}, expected ${expected_rc}:\n${out}${err}")
endif()
# expected_gone.txt: files of the working folder that must not be left after the run.
if(EXISTS ${GAME}/expected_gone.txt)
  file(STRINGS ${GAME}/expected_gone.txt gone)
  foreach(f IN LISTS gone)
    if(EXISTS ${WORK}/${f})
      message(FATAL_ERROR "${GAME}: ${f} was left in the working folder")
    endif()
  endforeach()
endif()
if(NOT EXISTS ${GAME}/expected.txt)
  return()
endif()
if(NOT EXISTS ${WORK}/output.txt)
  message(FATAL_ERROR "${GAME} wrote no output.txt:\n${out}${err}")
endif()
file(READ ${WORK}/output.txt actual)
file(READ ${GAME}/expected.txt expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${GAME}: output.txt differs from expected.txt\n--- expected\n${expected}\n--- actual\n${actual}")
endif()
