# cmake -DVONDE=exe -DSCRIPT=file -DDATA=dir -DOUT=file.png -P make_screenshot.cmake
# Plays the screenshot script headless and keeps the picture it takes. The script ends while
# the game waits (status 3): what counts is the picture.
get_filename_component(dir ${OUT} DIRECTORY)
set(run ${dir}/screenshot-run)
file(REMOVE_RECURSE ${run})
execute_process(
  COMMAND ${VONDE} --headless --script ${SCRIPT} --out ${run} --quick --seed 11 --players 4
          --board 12 --data-dir ${DATA}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 3 OR NOT EXISTS ${run}/screenshot.png)
  message(FATAL_ERROR "the screenshot script ended with status ${status} and no screenshot.png")
endif()
file(RENAME ${run}/screenshot.png ${OUT})
file(REMOVE_RECURSE ${run})
