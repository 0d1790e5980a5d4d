#pragma once

#include <array>
#include <string_view>

// Code that differs between the two editions of the run-time, one script
// statement to a row: the plain edition's form and the e edition's, each a
// byte template (common/byte_template.h). A slot matches any byte and, when
// the other form is written, keeps the byte that was there. Both forms of a
// row have the same length and their slots in the same places.
//
// Rows whose two forms are equal change nothing; they are there so that the
// converter steps over the whole statement and never takes a 0x4C or 0x20
// operand inside it for a JMP or JSR. The converter takes the first row that
// matches, so the order is part of the table.
struct ConversionRow {
    std::string_view plain;
    std::string_view e;
};

inline constexpr std::array<ConversionRow, 58> CONVERSIONS{{
    {"A9xx8533A9yy853420431DB0zz", "A9xx8533A9yy853420E01CB0zz"},  //  1: IF NOT CHANCE ... GOTO
    {"A9xx8533A9yy853420431D90zz", "A9xx8533A9yy853420E01C90zz"},  //  2: IF CHANCE ... GOTO
    {"A2xxA0yy208219",             "A2xxA0yy209E19"},              //  3: CHANGE, JSR form
    {"A2xxA0yy4C8219",             "A2xxA0yy4C9E19"},              //  4: CHANGE, JMP form
    {"A0xxA9yy20EB19",             "A0xxA9yy20071A"},              //  5: CREATE, JSR form
    {"A0xxA9yy20541A",             "A0xxA9yy20701A"},              //  6: CREATE, JSR form
    {"A0xxA9yy4CEB19",             "A0xxA9yy4C071A"},              //  7: CREATE, JMP form
    {"A0xxA9yy4C541A",             "A0xxA9yy4C701A"},              //  8: CREATE, JMP form
    {"A0xxA51D20EB19",             "A0xxA51D20071A"},              //  9: CREATE(CONTENTS, ...), JSR form
    {"A0xxA51D4CEB19",             "A0xxA51D4C071A"},              // 10: CREATE(CONTENTS, ...), JMP form
    {"A9xx20131C",                 "A9xx20221C"},                  // 11: EFFECT, JSR form
    {"A9xx4C131C",                 "A9xx4C221C"},                  // 12: EFFECT, JMP form
    {"A9xx20AE19",                 "A9xx20CA19"},                  // 13: MOVE, JSR form
    {"A9xx4CAE19",                 "A9xx4CCA19"},                  // 14: MOVE, JMP form
    {"A9xx20371B",                 "A9xx20511B"},                  // 15: SCORE, JSR form
    {"A9xx4C371B",                 "A9xx4C511B"},                  // 16: SCORE, JMP form
    {"A9xx201D1C",                 "A9xx202C1C"},                  // 17: SOUND, JSR form
    {"A9xx4C1D1C",                 "A9xx4C2C1C"},                  // 18: SOUND, JMP form
    {"20A51890xx",                 "203F1990xx"},                  // 19: IF NOT EASTOF GOTO
    {"20A518B0xx",                 "203F19B0xx"},                  // 20: IF EASTOF GOTO
    {"20B31890xx",                 "204C1990xx"},                  // 21: IF NOT NORTHOF GOTO
    {"20B318B0xx",                 "204C19B0xx"},                  // 22: IF NORTHOF GOTO
    {"20BD1890xx",                 "20551990xx"},                  // 23: IF NOT SOUTHOF GOTO
    {"20BD18B0xx",                 "205519B0xx"},                  // 24: IF SOUTHOF GOTO
    {"209B1890xx",                 "20361990xx"},                  // 25: IF NOT WESTOF GOTO
    {"209B18B0xx",                 "203619B0xx"},                  // 26: IF WESTOF GOTO
    {"20EA17",                     "208518"},                      // 27: LOOK(F)
    {"20EE17",                     "208918"},                      // 28: LOOK(R)
    {"20F217",                     "208D18"},                      // 29: LOOK(B)
    {"20F617",                     "209118"},                      // 30: LOOK(L)
    {"200C18",                     "20A718"},                      // 31: LOOK(NW)
    {"201818",                     "20B318"},                      // 32: LOOK(NE)
    {"202618",                     "20C118"},                      // 33: LOOK(SW)
    {"203418",                     "20CF18"},                      // 34: LOOK(SE)
    {"204418",                     "20DF18"},                      // 35: LOOK(W)
    {"205018",                     "20EB18"},                      // 36: LOOK(E)
    {"205A18",                     "20F518"},                      // 37: LOOK(S)
    {"206418",                     "20FF18"},                      // 38: LOOK(N)
    {"B15849409158",               "B15849409158"},                // 39: FLIP
    {"A50E29xxD0yy",               "A50E29xxD0yy"},                // 40: IF NOT EVENT ... GOTO
    {"A50E29xxF0yy",               "A50E29xxF0yy"},                // 41: IF EVENT ... GOTO
    {"B1582940D0xx",               "B1582940D0xx"},                // 42: IF NOT STATE(0) GOTO
    {"B1582940F0xx",               "B1582940F0xx"},                // 43: IF NOT STATE(1) GOTO
    {"B15829BF9158",               "B15829BF9158"},                // 44: STATE(0)
    {"B15809409158",               "B15809409158"},                // 45: STATE(1)
    {"A56429xxD0yy",               "A56429xxD0yy"},                // 46: IF UserFlag ... GOTO
    {"A56429xxF0yy",               "A56429xxF0yy"},                // 47: IF NOT UserFlag ... GOTO
    {"C9xxD0yy",                   "C9xxD0yy"},                    // 48: IF NOT CONTENTS ... GOTO
    {"C9xxF0yy",                   "C9xxF0yy"},                    // 49: IF CONTENTS ... GOTO
    {"A9xx8569",                   "A9xx8569"},                    // 50: FLASH
    {"A949D0xx",                   "A949D0xx"},                    // 51: IF NOT HITBY(Character0) GOTO, immediate form
    {"A949F0xx",                   "A949F0xx"},                    // 52: IF HITBY(Character0) GOTO, immediate form
    {"A549D0xx",                   "A549D0xx"},                    // 53: IF NOT HITBY(Character0) GOTO, zero-page form
    {"A549F0xx",                   "A549F0xx"},                    // 54: IF HITBY(Character0) GOTO, zero-page form
    {"B15810xx",                   "B15810xx"},                    // 55: IF NOT MOVING GOTO
    {"B15830xx",                   "B15830xx"},                    // 56: IF MOVING GOTO
    {"A56410xx",                   "A56410xx"},                    // 57: IF NOT UserFlag7 GOTO
    {"A56430xx",                   "A56430xx"},                    // 58: IF UserFlag7 GOTO
}};
