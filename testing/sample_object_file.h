#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_array.h"

// Object files made up for tests and benchmarks: a full header and code built
// from the template table, so that every routine decodes statement by
// statement. The same options always give the same bytes.

enum class SampleFamily {
    // Types with and without routines, some with hits routines, some with
    // hits routines only; statements with sensible operands, shaped as the
    // kit's compiler writes a script: IF blocks as conditional branches
    // forward over the block, nested a few deep, some with an ELSE (a JMP
    // over the else part), loops as JMPs back to a statement start, and a
    // few "IF ... GOTO" branches to a statement start, some of them
    // backward. Every routine ends in END.
    Realistic,
    // The same layout with a jump or conditional branch every few bytes, to
    // statement starts all over the file, the branches forward and back in
    // their routine: a stress test, far from any compiled script.
    JumpHeavy,
};

struct SampleOptions {
    std::uint64_t seed = 1;
    // The file's length. Routines share the code area, and all of them begin
    // within the reach of a 16-bit address: in a file larger than that, the
    // last routine takes the rest.
    std::size_t size = 16 * 1024;
    bool eEdition = false;
    SampleFamily family = SampleFamily::Realistic;
    // No statement whose text template contains one of these is generated,
    // except END, which closes every routine.
    std::vector<std::string> excludedStatements;
    // Nor any of these hex templates, written as the template table writes
    // them ("A9xx20CA19"): a file of one edition that holds none of the other
    // edition's run-time calls, for one.
    std::vector<std::string> excludedTemplates;
};

QZByteArray GenerateObjectFile(const SampleOptions& options);

// The decompiler's templates that hold a run-time call of the other edition
// than `eEdition`'s, as SampleOptions::excludedTemplates takes them. The
// decompiler reads both editions' calls in a file of either, so a sample
// holds both unless they are left out; a file the kit made for one edition
// holds that edition's alone.
std::vector<std::string> OtherEditionCalls(bool eEdition);

// Another game's object file, such as a sample's text may be compiled onto
// by mistake: a short program by another author, compiled from its text
// alone, sharing no routine, author or flags with any sample.
QZByteArray AnotherGamesFile(bool eEdition);

// The options of the round-trip sweeps: each family and edition, seeds 1 to
// 3, at each size; and how a failure names one.
std::vector<SampleOptions> SampleSweep(std::initializer_list<std::size_t> sizes);
std::string Described(const SampleOptions& options);

// A file with one action routine, type 0's, over its whole code area:
// nothing but "IF NOT CONTENTS Character5 GOTO" branches each to its own
// start (C9 05 D0 FC). The tidy pass nests every one in the one before, two
// more blanks deep each time, so its text grows with the square of the size.
// At the size that reaches address 0xFFFF (42,304 bytes plain, 46,704 bytes
// e) it is the largest tidied text of any file within the 16-bit address
// range: 221,500,794 bytes for the plain edition.
QZByteArray BackwardBranchFile(bool eEdition, std::size_t size);
// The size of a file of the edition that reaches address 0xFFFF.
std::size_t SixteenBitFileSize(bool eEdition);
