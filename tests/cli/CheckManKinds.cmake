# The manual page lists the kinds the program knows: the words of
# `restavio-cli --help` (which come from the category table), in its order.
# Run as: cmake -DCLI=<restavio-cli> -DMAN=<restavio-cli.1> -P CheckManKinds.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "restavio-cli --help failed: ${status}")
endif()
string(REGEX MATCH "--kinds LIST +comma-separated:([^(]*)\\(default" found "${usage}")
string(REGEX REPLACE "[ \n,]+" ";" table "${CMAKE_MATCH_1}")
list(REMOVE_ITEM table "")

file(READ ${MAN} page)
string(REGEX MATCH "Comma-separated categories:\n([^A]*)All of them by default" found "${page}")
string(REGEX REPLACE "\\.BR|\"|,|\\." " " words "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[ \n]+" ";" man "${words}")
list(REMOVE_ITEM man "")

if(NOT table STREQUAL man)
  message(FATAL_ERROR "the manual page lists the kinds\n  ${man}\nbut the program knows\n  ${table}")
endif()
