# cmake -DIN=file -DOUT=file.inc -P EmbedText.cmake: the text of IN as a C++
# raw string literal in OUT, for data files the binary carries in itself.
file(READ ${IN} text)
string(FIND "${text}" ")tqn_embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the literal's closing delimiter")
endif()
file(WRITE ${OUT}.part "R\"tqn_embedded(${text})tqn_embedded\"\n")
file(RENAME ${OUT}.part ${OUT})
