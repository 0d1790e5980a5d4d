/*
 * Lists the 44 keyword strings; entry i is written as byte 128 + i, so the order fixes each byte,
 * and "ENDIF" before "END" makes the longer one match first.
 */
#include "tokens/tokens.h"

const std::array<std::string_view, TOKEN_COUNT> TOKENS = {
    "NAME",    "HITBY",    "LOOK(",  "DEFINE",  "CREATE(", "IF",      "MOVING",  "ELSE",   "ENDIF",
    "GOTO",    "NOT",      "KILLGORVIN", "CHANGE(", "END",  "SCORE(",  "SOUND(",  "FLIP",   "EFFECT(",
    "FLASH(",  "CHANCE(",  "KEY",    "One",     "Two",     "Four",    "TYPE",    "ACTION", "HITS",
    "MOVE(",   "STATE(",   "LABEL",  "EVENT(",  "CONTENTS", "Animate", "RED",    "GREEN",  "YELLOW",
    "BLUE",    "MAGENTA",  "CYAN",   "WHITE",   "WESTOF",  "SOUTHOF", "EASTOF",  "NORTHOF",
};
