# Drops the block between "<!-- picture" and "<!-- /picture -->" from the
# README of the VS Code extension's staging folder (README names the file).
file(READ ${README} text)
string(REGEX REPLACE "<!-- picture[^\n]*\n.*<!-- /picture -->\n" "" text "${text}")
file(WRITE ${README} "${text}")
