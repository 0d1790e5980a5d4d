#include "decompiler/templates.h"

#include <optional>
#include <span>
#include <stdexcept>

#include "common/ascii_case.h"
#include "common/hex.h"

namespace {

struct Slot {
    std::string_view name;
    std::uint8_t k = 0;
};

struct Prefix {
    std::string_view mark;
    OperandForm form;
};

// In the order in which a slot's references are written out.
constexpr std::array<Prefix, 9> PREFIXES = {{
    {"#", OperandForm::Decimal},
    {"$", OperandForm::Address},
    {"&", OperandForm::Chance},
    {"\xC2\xA3", OperandForm::Colour},
    {"*", OperandForm::DirectionLetter},
    {"^", OperandForm::EventNumber},
    {"%", OperandForm::BranchTarget},
    {"!", OperandForm::BitNumber},
    {"@", OperandForm::DirectionWord},
}};

bool ContainsIgnoringCase(std::string_view text, std::string_view needle)
{
    return FindIgnoringCase(text, needle) != std::string_view::npos;
}

// Reads a row in two walks: the hex template gives the slots, then the text
// template is cut at each reference to one of them.
class TemplateReader {
public:
    explicit TemplateReader(TemplateRow row)
    {
        read_.hex = ReadByteTemplate(row.hex);
        for (std::uint8_t k = 0; k < read_.hex.length; ++k)
            if (read_.hex.isSlot[k])
                slots_.push_back({row.hex.substr(2u * k, 2), k});
        ReadTextTemplate(row.text);
        JoinPair(OperandForm::Address);
        JoinPair(OperandForm::Chance);
        CheckLiterals();
    }

    Template Read() && { return std::move(read_); }

private:
    // The first slot of that name: a later slot of the same name finds its
    // references already written out.
    const Slot* FindSlot(std::string_view name) const
    {
        for (const Slot& slot : slots_) {
            if (slot.name == name)
                return &slot;
            if (EqualIgnoringCase(slot.name, name))
                throw std::logic_error("a reference differs from its slot's name in case only");
        }
        return nullptr;
    }

    // The reference at `pos`, or nothing when there is none.
    std::optional<Operand> ReferenceAt(std::string_view text, std::size_t pos) const
    {
        for (const Prefix& prefix : PREFIXES) {
            const std::size_t length = prefix.mark.size() + 2;
            if (text.substr(pos, prefix.mark.size()) != prefix.mark || pos + length > text.size())
                continue;
            if (const Slot* slot = FindSlot(text.substr(pos + prefix.mark.size(), 2)))
                return Operand{prefix.form, slot->k, 0, text.substr(pos, length)};
        }
        return std::nullopt;
    }

    void AddLiteral(std::string_view text)
    {
        if (!text.empty())
            read_.text.emplace_back(text);
    }

    void ReadTextTemplate(std::string_view text)
    {
        std::size_t literalStart = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::optional<Operand> reference = ReferenceAt(text, pos);
            if (!reference) {
                ++pos;
                continue;
            }
            AddLiteral(text.substr(literalStart, pos - literalStart));
            read_.text.emplace_back(*reference);
            pos += reference->reference.size();
            literalStart = pos;
        }
        AddLiteral(text.substr(literalStart));
    }

    const Operand* OperandAt(std::size_t i) const { return std::get_if<Operand>(&read_.text[i]); }

    bool IsOperand(std::size_t i, OperandForm form) const
    {
        return i < read_.text.size() && OperandAt(i) != nullptr && OperandAt(i)->form == form;
    }

    // Two references of one kind standing side by side are one two-byte
    // operand, the first naming the high byte. Written out one by one, the
    // pair would be joined only where it writes the first "0x" (or "fp") of
    // the text; the table has no other shape, and any other is refused here
    // rather than written differently.
    void JoinPair(OperandForm form)
    {
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < read_.text.size(); ++i)
            if (IsOperand(i, form))
                places.push_back(i);
        if (places.empty())
            return;
        if (places.size() != 2 || places[1] != places[0] + 1)
            throw std::logic_error("a two-byte operand is two references side by side, once");
        if (form == OperandForm::Address)
            for (std::size_t i = 0; i < places[0]; ++i)
                if (IsOperand(i, OperandForm::BranchTarget))
                    throw std::logic_error("a branch target before an address would stop its joining");
        Operand& high = std::get<Operand>(read_.text[places[0]]);
        high.kLow = OperandAt(places[1])->k;
        high.reference = {};
        read_.text.erase(read_.text.begin() + static_cast<std::ptrdiff_t>(places[1]));
    }

    // Literal text must not hold what the pair joining and the direction
    // word look for, nor, right after an operand, start one of those marks.
    void CheckLiterals() const
    {
        for (std::size_t i = 0; i < read_.text.size(); ++i) {
            const auto* literal = std::get_if<std::string_view>(&read_.text[i]);
            if (literal == nullptr)
                continue;
            if (ContainsIgnoringCase(*literal, "0x") || ContainsIgnoringCase(*literal, "fp") ||
                ContainsIgnoringCase(*literal, CURRENT_PLACE))
                throw std::logic_error("a literal holds 0x, fp or curr");
            const char first = FoldAscii(literal->front());
            if (i > 0 && (first == 'X' || first == 'P'))
                throw std::logic_error("a literal after an operand starts with x or p");
        }
    }

    Template read_;
    std::vector<Slot> slots_;
};

// The templates and, for the scan, their hex templates indexed by first byte.
struct ReadTable {
    std::vector<Template> templates;
    TemplateIndex index;
};

const ReadTable& Table()
{
    static const ReadTable TABLE = [] {
        std::vector<Template> templates;
        std::vector<ByteTemplate> hexTemplates;
        for (const TemplateRow& row : PATTERNS) {
            templates.push_back(ReadTemplate(row));
            hexTemplates.push_back(templates.back().hex);
        }
        return ReadTable{std::move(templates), TemplateIndex(std::move(hexTemplates))};
    }();
    return TABLE;
}

void StartLine(std::string& line, std::size_t p)
{
    AppendHex(line, static_cast<std::uint32_t>(p), OFFSET_DIGITS);
    line += ": ";
}

} // namespace

Template ReadTemplate(TemplateRow row)
{
    return TemplateReader(row).Read();
}

const std::vector<Template>& Templates()
{
    return Table().templates;
}

std::optional<std::size_t> MatchingTemplate(std::span<const std::uint8_t> buffer, std::size_t p)
{
    return Table().index.FirstMatchAt(buffer, p);
}

void WriteStatement(std::string& out, const Template& t, std::span<const std::uint8_t> bytes, std::size_t p,
                    std::uint32_t loadBase)
{
    for (const TextPiece& piece : t.text) {
        if (const auto* literal = std::get_if<std::string_view>(&piece))
            out += *literal;
        else
            AppendOperand(out, std::get<Operand>(piece), bytes, p, loadBase);
    }
}

void WriteCodeLine(std::string& line, const QZByteArray& buffer, std::size_t p, const Template& t,
                   std::uint32_t loadBase)
{
    StartLine(line, p);
    WriteStatement(line, t, std::span(buffer).subspan(p, t.hex.length), p, loadBase);
}

ScannedCode AppendCodeLine(const QZByteArray& buffer, std::size_t p, std::uint32_t loadBase, LineList& lines)
{
    const ReadTable& table = Table();
    const auto offset = static_cast<std::uint32_t>(p);
    if (const auto row = table.index.FirstMatchAt(buffer, p)) {
        const Template& t = table.templates[*row];
        WriteCodeLine(lines.emplace_back(), buffer, p, t, loadBase);
        return {offset, t.hex.length, static_cast<std::uint8_t>(*row)};
    }
    std::string& line = lines.emplace_back();
    StartLine(line, p);
    AppendHex(line, buffer[p], 2);
    return {offset, 1, ScannedCode::FALLBACK};
}
