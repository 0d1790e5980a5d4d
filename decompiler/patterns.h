#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The object file format's data: the code templates, the words their
// operands are written as, and the names of the type properties.

// One row of the template table: a 6502 byte pattern and the statement it
// stands for.
//
// The hex template is a byte template (common/byte_template.h): pairs of
// upper-case hexadecimal digits for literal bytes, and slots ("xx", "yy",
// "zz") that take any byte and capture it under that name.
//
// The text template is the statement; a captured operand is referred to by a
// one-character prefix and the slot's name ("#xx", "%zz", "$yy"), written out
// as its prefix says (decompiler/operand_format.h). The pound-sign prefix is
// held as its UTF-8 bytes C2 A3.
struct TemplateRow {
    std::string_view hex;
    std::string_view text;
};

// Every template, in the order of trial: longest first, so that a longer
// template beats a shorter one matching at the same place. Most statements
// appear once per run-time routine address (the two editions keep their
// routines apart) and, where they end in that call, once for JSR (20) and
// once for JMP (4C). The generic jump and call come after every specific call.
inline constexpr std::array<TemplateRow, 105> PATTERNS = {{
    {"A9xx8533A9yy853420431DB0zz", "IF NOT CHANCE(&yy&xx) GOTO %zz"},
    {"A9xx8533A9yy853420E01CB0zz", "IF NOT CHANCE(&yy&xx) GOTO %zz"},
    {"A9xx8533A9yy853420431D90zz", "IF CHANCE(&yy&xx) GOTO %zz"},
    {"A9xx8533A9yy853420E01C90zz", "IF CHANCE(&yy&xx) GOTO %zz"},
    {"A2xxA0yy208219", "CHANGE(Character#xx,Character#yy)"},
    {"A2xxA0yy209E19", "CHANGE(Character#xx,Character#yy)"},
    {"A2xxA0yy4C8219", "CHANGE(Character#xx,Character#yy)"},
    {"A2xxA0yy4C9E19", "CHANGE(Character#xx,Character#yy)"},
    {"A0yyA9xx20EB19", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx20541A", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx20701A", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx20071A", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx4C701A", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx4C071A", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx4CEB19", "CREATE(Character#xx,@yy)"},
    {"A0yyA9xx4C541A", "CREATE(Character#xx,@yy)"},
    {"A0xxA51D20EB19", "CREATE(CONTENTS,@xx)"},
    {"A0xxA51D4CEB19", "CREATE(CONTENTS,@xx)"},
    {"A0xxA51D20071A", "CREATE(CONTENTS,@xx)"},
    {"A0xxA51D4C071A", "CREATE(CONTENTS,@xx)"},
    {"B15849409158", "FLIP"},
    {"A50E29xxD0yy", "IF NOT EVENT(^xx) GOTO %yy"},
    {"A50E29xxF0yy", "IF EVENT(^xx) GOTO %yy"},
    {"B1582940D0xx", "IF NOT STATE(0) GOTO %xx"},
    {"B1582940F0xx", "IF NOT STATE(1) GOTO %xx"},
    {"B15829BF9158", "STATE(0)"},
    {"B15809409158", "STATE(1)"},
    {"A56429xxD0yy", "IF UserFlag!xx GOTO %yy"},
    {"A56429xxF0yy", "IF NOT UserFlag!xx GOTO %yy"},
    {"A9xx20131C", "EFFECT(#xx)"},
    {"A9xx4C131C", "EFFECT(#xx)"},
    {"A9xx20221C", "EFFECT(#xx)"},
    {"A9xx4C221C", "EFFECT(#xx)"},
    {"A9xx20AE19", "MOVE(*xx)"},
    {"A9xx20CA19", "MOVE(*xx)"},
    {"A9xx4CAE19", "MOVE(*xx)"},
    {"A9xx4CCA19", "MOVE(*xx)"},
    {"A9xx20371B", "SCORE(#xx)"},
    {"A9xx4C371B", "SCORE(#xx)"},
    {"A9xx20511B", "SCORE(#xx)"},
    {"A9xx4C511B", "SCORE(#xx)"},
    {"A9xx201D1C", "SOUND(#xx)"},
    {"A9xx4C1D1C", "SOUND(#xx)"},
    {"A9xx202C1C", "SOUND(#xx)"},
    {"A9xx4C2C1C", "SOUND(#xx)"},
    {"20A51890xx", "IF NOT EASTOF GOTO %xx"},
    {"20A518B0xx", "IF EASTOF GOTO %xx"},
    {"203F1990xx", "IF NOT EASTOF GOTO %xx"},
    {"203F19B0xx", "IF EASTOF GOTO %xx"},
    {"20B31890xx", "IF NOT NORTHOF GOTO %xx"},
    {"20B318B0xx", "IF NORTHOF GOTO %xx"},
    {"204C1990xx", "IF NOT NORTHOF GOTO %xx"},
    {"204C19B0xx", "IF NORTHOF GOTO %xx"},
    {"20BD1890xx", "IF NOT SOUTHOF GOTO %xx"},
    {"20BD18B0xx", "IF SOUTHOF GOTO %xx"},
    {"20551990xx", "IF NOT SOUTHOF GOTO %xx"},
    {"205519B0xx", "IF SOUTHOF GOTO %xx"},
    {"209B1890xx", "IF NOT WESTOF GOTO %xx"},
    {"209B18B0xx", "IF WESTOF GOTO %xx"},
    {"20361990xx", "IF NOT WESTOF GOTO %xx"},
    {"203619B0xx", "IF WESTOF GOTO %xx"},
    {"20CB18D0xx", "IF NOT KEY GOTO %xx"},
    {"20CB18F0xx", "IF KEY GOTO %xx"},
    {"C9xxD0yy", "IF NOT CONTENTS Character#xx GOTO %yy"},
    {"C9xxF0yy", "IF CONTENTS Character#xx GOTO %yy"},
    {"A9xx8569", "FLASH(\xC2\xA3xx)"},
    {"A949D0xx", "IF NOT HITBY(Character0) GOTO %xx"},
    {"A949F0xx", "IF HITBY(Character0) GOTO %xx"},
    {"A549D0xx", "IF NOT HITBY(Character0) GOTO %xx"},
    {"A549F0xx", "IF HITBY(Character0) GOTO %xx"},
    {"B15810xx", "IF NOT MOVING GOTO %xx"},
    {"B15830xx", "IF MOVING GOTO %xx"},
    {"A56410xx", "IF NOT UserFlag7 GOTO %xx"},
    {"A56430xx", "IF UserFlag7 GOTO %xx"},
    {"20EA17", "LOOK(F)"},
    {"208518", "LOOK(F)"},
    {"20EE17", "LOOK(R)"},
    {"208918", "LOOK(R)"},
    {"20F217", "LOOK(B)"},
    {"208D18", "LOOK(B)"},
    {"20F617", "LOOK(L)"},
    {"209118", "LOOK(L)"},
    {"200C18", "LOOK(NW)"},
    {"20A718", "LOOK(NW)"},
    {"201818", "LOOK(NE)"},
    {"20B318", "LOOK(NE)"},
    {"202618", "LOOK(SW)"},
    {"20C118", "LOOK(SW)"},
    {"203418", "LOOK(SE)"},
    {"20CF18", "LOOK(SE)"},
    {"204418", "LOOK(W)"},
    {"20DF18", "LOOK(W)"},
    {"205018", "LOOK(E)"},
    {"20EB18", "LOOK(E)"},
    {"205A18", "LOOK(S)"},
    {"20F518", "LOOK(S)"},
    {"206418", "LOOK(N)"},
    {"20FF18", "LOOK(N)"},
    {"4Cyyxx", "GOTO $xx$yy"},
    {"20yyxx", "GOTO $xx$yy"},
    {"E610", "KILLGORVIN"},
    {"A549", "IF HITBY"},
    {"A042", "UNKNOWN COMMAND"},
    {"A51D", "UNKNOWN COMMAND"},
    {"60", "END"},
}};

// The words that operands are written as.

struct DirectionEntry {
    std::uint8_t value;
    std::string_view word;
};

// Directions as the run-time codes them for CREATE, searched in this order.
// "curr", the current place, is left out of the statement together with the
// comma before it.
inline constexpr std::array<DirectionEntry, 13> DIRECTIONS = {{
    {0x42, "curr"},
    {0x41, "W"},
    {0x43, "E"},
    {0x62, "S"},
    {0x22, "N"},
    {0xFF, "W"},
    {0x01, "E"},
    {0xE0, "N"},
    {0x20, "S"},
    {0x63, "SE"},
    {0x23, "NE"},
    {0x61, "SW"},
    {0x21, "NW"},
}};

inline constexpr std::string_view CURRENT_PLACE = "curr";

// Directions of MOVE, indexed by the operand's low three bits: the compass
// points, then forward, right, back and left.
inline constexpr std::array<std::string_view, 8> DIRECTION_LETTERS = {
    "E", "S", "W", "N", "F", "R", "B", "L",
};

// Colours of FLASH, indexed by the operand's low three bits.
inline constexpr std::array<std::string_view, 8> COLOURS = {
    "BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE",
};

// Names of the type properties: entry n names bit n of the first flag byte,
// entry 8 + n bit n of the second.
inline constexpr std::array<std::string_view, 16> FLAGNAMES = {
    "invalid0", "invalid1", "One", "Two", "Four", "invalid5", "Gorvin", "Animate",
    "Transport", "Squash", "Cycle", "Under", "VPush", "HPush", "Deadly", "Solid",
};
