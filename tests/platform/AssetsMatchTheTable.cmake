# Draws the asset table into OUT and fails unless assets/ holds exactly those
# pictures: a line added to tools/assetgen/assets.table without running
# `assetgen --assets assets` (or a hand-edited picture) shows here.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${ASSETGEN} --assets ${OUT} RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
  message(FATAL_ERROR "assetgen failed on the table")
endif()
file(GLOB_RECURSE made RELATIVE ${OUT} ${OUT}/*)
file(GLOB_RECURSE kept RELATIVE ${ASSETS} ${ASSETS}/*)
# Pages written by hand (the article page's template) are resources, not drawings.
list(FILTER kept EXCLUDE REGEX "\\.html$")
list(SORT made)
list(SORT kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "assets/ holds other files than the table draws:\n  drawn: ${made}\n  kept: ${kept}\n"
                      "run: assetgen --assets assets")
endif()
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${ASSETS}/${f} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "assets/${f} is not what the table draws; run: assetgen --assets assets")
  endif()
endforeach()
