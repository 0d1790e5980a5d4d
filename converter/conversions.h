#pragma once

#include <array>
#include <string_view>

// Code that differs between the two editions of the run-time, one script
// statement to a row: the plain edition's form and the e edition's. Each
// template is read two characters to a byte: two upper-case hex digits stand
// for that byte, and "##" matches any byte and, when the template is written,
// keeps the byte that was there. Both forms of a row have the same length and
// their wildcards in the same places.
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
    {"A9##8533A9##853420431DB0##", "A9##8533A9##853420E01CB0##"},  //  1: IF NOT CHANCE ... GOTO
    {"A9##8533A9##853420431D90##", "A9##8533A9##853420E01C90##"},  //  2: IF CHANCE ... GOTO
    {"A2##A0##208219",             "A2##A0##209E19"},              //  3: CHANGE, JSR form
    {"A2##A0##4C8219",             "A2##A0##4C9E19"},              //  4: CHANGE, JMP form
    {"A0##A9##20EB19",             "A0##A9##20071A"},              //  5: CREATE, JSR form
    {"A0##A9##20541A",             "A0##A9##20701A"},              //  6: CREATE, JSR form
    {"A0##A9##4CEB19",             "A0##A9##4C071A"},              //  7: CREATE, JMP form
    {"A0##A9##4C541A",             "A0##A9##4C701A"},              //  8: CREATE, JMP form
    {"A0##A51D20EB19",             "A0##A51D20071A"},              //  9: CREATE(CONTENTS, ...), JSR form
    {"A0##A51D4CEB19",             "A0##A51D4C071A"},              // 10: CREATE(CONTENTS, ...), JMP form
    {"A9##20131C",                 "A9##20221C"},                  // 11: EFFECT, JSR form
    {"A9##4C131C",                 "A9##4C221C"},                  // 12: EFFECT, JMP form
    {"A9##20AE19",                 "A9##20CA19"},                  // 13: MOVE, JSR form
    {"A9##4CAE19",                 "A9##4CCA19"},                  // 14: MOVE, JMP form
    {"A9##20371B",                 "A9##20511B"},                  // 15: SCORE, JSR form
    {"A9##4C371B",                 "A9##4C511B"},                  // 16: SCORE, JMP form
    {"A9##201D1C",                 "A9##202C1C"},                  // 17: SOUND, JSR form
    {"A9##4C1D1C",                 "A9##4C2C1C"},                  // 18: SOUND, JMP form
    {"20A51890##",                 "203F1990##"},                  // 19: IF NOT EASTOF GOTO
    {"20A518B0##",                 "203F19B0##"},                  // 20: IF EASTOF GOTO
    {"20B31890##",                 "204C1990##"},                  // 21: IF NOT NORTHOF GOTO
    {"20B318B0##",                 "204C19B0##"},                  // 22: IF NORTHOF GOTO
    {"20BD1890##",                 "20551990##"},                  // 23: IF NOT SOUTHOF GOTO
    {"20BD18B0##",                 "205519B0##"},                  // 24: IF SOUTHOF GOTO
    {"209B1890##",                 "20361990##"},                  // 25: IF NOT WESTOF GOTO
    {"209B18B0##",                 "203619B0##"},                  // 26: IF WESTOF GOTO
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
    {"A50E29##D0##",               "A50E29##D0##"},                // 40: IF NOT EVENT ... GOTO
    {"A50E29##F0##",               "A50E29##F0##"},                // 41: IF EVENT ... GOTO
    {"B1582940D0##",               "B1582940D0##"},                // 42: IF NOT STATE(0) GOTO
    {"B1582940F0##",               "B1582940F0##"},                // 43: IF NOT STATE(1) GOTO
    {"B15829BF9158",               "B15829BF9158"},                // 44: STATE(0)
    {"B15809409158",               "B15809409158"},                // 45: STATE(1)
    {"A56429##D0##",               "A56429##D0##"},                // 46: IF UserFlag ... GOTO
    {"A56429##F0##",               "A56429##F0##"},                // 47: IF NOT UserFlag ... GOTO
    {"C9##D0##",                   "C9##D0##"},                    // 48: IF NOT CONTENTS ... GOTO
    {"C9##F0##",                   "C9##F0##"},                    // 49: IF CONTENTS ... GOTO
    {"A9##8569",                   "A9##8569"},                    // 50: FLASH
    {"A949D0##",                   "A949D0##"},                    // 51: IF NOT HITBY(Character0) GOTO, immediate form
    {"A949F0##",                   "A949F0##"},                    // 52: IF HITBY(Character0) GOTO, immediate form
    {"A549D0##",                   "A549D0##"},                    // 53: IF NOT HITBY(Character0) GOTO, zero-page form
    {"A549F0##",                   "A549F0##"},                    // 54: IF HITBY(Character0) GOTO, zero-page form
    {"B15810##",                   "B15810##"},                    // 55: IF NOT MOVING GOTO
    {"B15830##",                   "B15830##"},                    // 56: IF MOVING GOTO
    {"A56410##",                   "A56410##"},                    // 57: IF NOT UserFlag7 GOTO
    {"A56430##",                   "A56430##"},                    // 58: IF UserFlag7 GOTO
}};
