#include "compiler/object_image.h"

#include <algorithm>

#include "common/hex.h"
#include "common/object_layout.h"
#include "common/text_form.h"
#include "compiler/header_addresses.h"

namespace {

using namespace object_layout;

// Larger offsets are taken for a mistake rather than a file of zeros.
constexpr std::size_t LARGEST_FILE = 0x100000;
constexpr std::size_t NO_OWNER = 0;
constexpr int SCAN_ROUNDS = 3;

void WriteAuthor(QZByteArray& file, const std::string& author)
{
    const std::size_t length = std::min(author.size(), AUTHOR_FIELD_SIZE);
    std::copy_n(author.begin(), length, file.begin());
    if (length < AUTHOR_FIELD_SIZE)
        file[length] = CARRIAGE_RETURN;
}

void WriteFlags(QZByteArray& file, const ScriptText& script)
{
    for (std::size_t t = 0; t < script.types.size(); ++t) {
        file[FIRST_FLAGS + t] = script.types[t].firstFlags;
        file[SECOND_FLAGS + t] = script.types[t].secondFlags;
        file[USER_FLAGS + t] = script.types[t].userFlags;
    }
}

// The code bytes, each with the line that wrote it first, so that lines
// that two overlapping blocks both show write the same bytes.
class CodeWriter {
public:
    CodeWriter(QZByteArray& file, std::uint32_t loadBase)
        : file_(file), loadBase_(loadBase), owners_(file.size(), NO_OWNER)
    {
    }

    // Writes the line with the first of its codes that can be written there;
    // gives the fault of the first when none can.
    std::string Write(PlacedLine& line, std::size_t id)
    {
        std::string firstFault;
        for (std::size_t i = 0; i < line.choices.size(); ++i) {
            std::string fault;
            if (TryWrite(line, i, id, fault))
                return {};
            if (i == 0)
                firstFault = fault;
        }
        return firstFault;
    }

    // Whether the line can take its code `i` and does.
    bool TryWrite(PlacedLine& line, std::size_t i, std::size_t id, std::string& fault)
    {
        const std::optional<CodeBytes> code = WriteCode(line.choices[i], line.offset, loadBase_, fault);
        if (!code)
            return false;
        for (std::size_t k = 0; k < code->length; ++k) {
            const std::size_t at = line.offset + k;
            if (owners_[at] != NO_OWNER && owners_[at] != id && file_[at] != code->bytes[k]) {
                fault = "its code differs from that of another block's line over the same bytes, at " +
                        Hex(static_cast<std::uint32_t>(at), 4);
                return false;
            }
        }
        for (std::size_t k = 0; k < code->length; ++k) {
            file_[line.offset + k] = code->bytes[k];
            if (owners_[line.offset + k] == NO_OWNER)
                owners_[line.offset + k] = id;
        }
        line.chosen = i;
        return true;
    }

private:
    QZByteArray& file_;
    const std::uint32_t loadBase_;
    std::vector<std::size_t> owners_;
};

std::size_t FileLength(const PlacedScript& placed, CompileErrors& errors)
{
    std::size_t length = CODE_AREA;
    for (const PlacedBlock& block : placed) {
        for (const PlacedLine& line : block.lines) {
            if (line.End() > LARGEST_FILE)
                errors.Add(line.sourceLine, "the code lies past 1 MiB");
            else
                length = std::max(length, line.End());
        }
    }
    return length;
}

// Another code of a line that the scan reads as the line's code, in place
// of one it reads otherwise; a few rounds, as a change can mend or spoil the
// line before.
void MendScanReadings(QZByteArray& file, PlacedScript& placed, CodeWriter& writer)
{
    for (int round = 0; round < SCAN_ROUNDS; ++round) {
        bool changed = false;
        std::size_t id = 0;
        for (PlacedBlock& block : placed) {
            for (PlacedLine& line : block.lines) {
                ++id;
                if (ScanReads(file, line.offset, line.Code()))
                    continue;
                const std::size_t was = line.chosen;
                for (std::size_t i = 0; i < line.choices.size(); ++i) {
                    std::string fault;
                    if (i != was && writer.TryWrite(line, i, id, fault) && ScanReads(file, line.offset, line.Code())) {
                        changed = true;
                        break;
                    }
                }
                if (!ScanReads(file, line.offset, line.Code())) {
                    std::string fault;
                    writer.TryWrite(line, was, id, fault);
                }
            }
        }
        if (!changed)
            return;
    }
}

} // namespace

QZByteArray WriteObjectFile(const ScriptText& script, PlacedScript& placed, bool eEdition, CompileErrors& errors)
{
    QZByteArray file(FileLength(placed, errors), 0);
    if (errors.Any())
        return {};
    WriteAuthor(file, script.author);
    WriteFlags(file, script);
    CodeWriter writer(file, LoadBase(eEdition));
    std::size_t id = 0;
    for (PlacedBlock& block : placed)
        for (PlacedLine& line : block.lines)
            if (const std::string fault = writer.Write(line, ++id); !fault.empty())
                errors.Add(line.sourceLine, fault);
    if (errors.Any())
        return {};
    MendScanReadings(file, placed, writer);
    WriteHeaderAddresses(file, placed, LoadBase(eEdition), errors);
    return file;
}
