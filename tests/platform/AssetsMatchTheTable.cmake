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
# One comparison of the two trees (a process per picture cost most of this test's time).
execute_process(COMMAND diff -r -q --exclude=*.html ${OUT} ${ASSETS} RESULT_VARIABLE differs OUTPUT_VARIABLE which)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "assets/ is not what the table draws:\n${which}run: assetgen --assets assets")
endif()
