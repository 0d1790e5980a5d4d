/*
 * Lays out the code of a text whose code lines carry their own offsets. For each type with a code
 * block, it reads every line's offset and the codes its statement may compile to, then keeps only
 * the codes whose length ends exactly at the next line's offset. Faults are added to the shared
 * CompileErrors and reading goes on, so one pass reports every bad line. A DEFINE HITS line takes
 * no code; it marks the next code line's offset as the block's inner hits routine.
 */
#include "compiler/direct_layout.h"

#include <algorithm>

#include "common/hex.h"
#include "common/object_layout.h"

namespace {

// One block: its code lines read, then each line's code chosen by the
// distance to the next line.
class DirectBlock {
public:
    // Reading must come first: FitLengths compares each line with the one after it, so the whole
    // block must be read.
    DirectBlock(int type, const BlockText& text, bool eEdition, CompileErrors& errors)
        : eEdition_(eEdition), errors_(errors)
    {
        block_.type = type;
        block_.kind = text.kind;
        block_.headingLine = text.headingLine;
        ReadLines(text.lines);
        FitLengths();
    }

    // Moves the block out, so a DirectBlock is taken once.
    PlacedBlock Take() { return std::move(block_); }

private:
    void ReadLines(const std::vector<TextLine>& lines)
    {
        // Set by a DEFINE HITS line so that the next code line's offset becomes innerHits.
        bool hitsNext = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            if (line.text == HITS_LINE) {
                hitsNext = true;
                // A DEFINE HITS on the block's last line has no line for the hits routine to begin
                // at.
                if (i + 1 == lines.size())
                    errors_.Add(line.number, "DEFINE HITS stands before the line where the hits routine begins");
                continue;
            }
            const std::optional<OffsetLine> code = ReadOffsetLine(line.text);
            if (!code) {
                errors_.Add(line.number, "a code line without its offset, in a text whose code lines carry them");
                continue;
            }
            StatementReading reading = ReadStatement(code->statement, TextForm::Direct);
            if (reading.choices.empty()) {
                errors_.Add(line.number, reading.fault);
                continue;
            }
            // The line is still kept after this fault, so the lines after it are checked against
            // its offset.
            if (code->offset < object_layout::CODE_AREA)
                errors_.Add(line.number,
                            "the offset " + Hex(code->offset, 4) + " lies in the header: code begins at 00F0");
            // A line ends its routine when it is the block's last or the next line opens the hits
            // routine.
            const bool endsRoutine = i + 1 == lines.size() || lines[i + 1].text == HITS_LINE;
            OrderChoices(reading.choices, eEdition_, endsRoutine);
            if (hitsNext)
                block_.innerHits = code->offset;
            hitsNext = false;
            block_.readings.push_back(std::move(reading.choices));
            // The line starts with every choice of its reading; only FitLengths narrows them, and
            // it never narrows the last line, which has no next offset.
            block_.lines.push_back({code->offset, block_.readings.back(), std::nullopt, 0, line.number});
        }
    }

    // The scan reads on from the end of each line: a line's code must end
    // where the next begins. Each line chooses from its own reading.
    void FitLengths()
    {
        for (std::size_t i = 0; i + 1 < block_.lines.size(); ++i) {
            PlacedLine& line = block_.lines[i];
            const PlacedLine& next = block_.lines[i + 1];
            std::vector<LineCode>& reading = block_.readings[i];
            // The end from the shortest code serves only the message: a line at 00F0 whose
            // shortest code is 3 bytes has end 00F3, so a next line at 00F2 overlaps and one at
            // 00F6 leaves a gap.
            const std::size_t end = line.offset + CodeLength(std::ranges::min(reading, {}, CodeLength));
            std::erase_if(reading, [&](const LineCode& code) { return line.offset + CodeLength(code) != next.offset; });
            line.choices = reading;
            if (!reading.empty())
                continue;
            // The fault is told on the next line, whose offset no code of this line reaches.
            errors_.Add(next.sourceLine,
                        next.offset < end ? "the offset " + Hex(static_cast<std::uint32_t>(next.offset), 4) +
                                                " overlaps the line before, which runs to " +
                                                Hex(static_cast<std::uint32_t>(end - 1), 4)
                                          : "the line before ends at " + Hex(static_cast<std::uint32_t>(end - 1), 4) +
                                                ", and the lines of a block follow one another without a gap");
        }
    }

    const bool eEdition_;
    CompileErrors& errors_;
    PlacedBlock block_;
};

} // namespace

PlacedScript PlaceDirectCode(const ScriptText& script, bool eEdition, CompileErrors& errors)
{
    PlacedScript placed;
    // The direct form places code by offsets, so any label is refused.
    for (const TextLine& label : script.trailingLabels)
        errors.Add(label.number, "a LABEL in a text whose code lines carry offsets, which has no labels");
    for (int t = 0; t < object_layout::TYPE_COUNT; ++t)
        if (const std::optional<BlockText>& block = script.types[static_cast<std::size_t>(t)].block)
            placed.push_back(DirectBlock(t, *block, eEdition, errors).Take());
    return placed;
}
