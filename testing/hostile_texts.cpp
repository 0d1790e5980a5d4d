#include "testing/hostile_texts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/object_layout.h"
#include "testing/seeded_random.h"
#include "testing/test_object_file.h"

namespace {

using namespace object_layout;

// A text as it grows, its size kept as it goes.
class Text {
public:
    void Add(const LineList& more)
    {
        for (const std::string& line : more)
            bytes_ += line.size() + 1;
        AppendLines(lines_, more);
    }

    std::size_t Bytes() const { return bytes_; }

    // The author line and the heading of type t, with its action opened.
    void Open(int t)
    {
        if (t == 0)
            Add({"Author: Hostile"});
        Add(TypeLines(t));
        Add({"DEFINE ACTION"});
    }

    // The types from t on, without code.
    LineList Closed(int t) &&
    {
        for (; t < TYPE_COUNT; ++t)
            Add(TypeLines(t));
        return std::move(lines_);
    }

private:
    LineList lines_;
    std::size_t bytes_ = 0;
};

std::string Hex(std::size_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04zX", value);
    return text;
}

// Type 0's action holds `head`, then units 0, 1, ... until the text has
// `bytes` bytes, then `tail`; the other types have no code.
template <class Unit>
LineList OneRoutine(std::size_t bytes, const LineList& head, Unit unit, const LineList& tail)
{
    Text text;
    text.Open(0);
    text.Add(head);
    for (std::size_t i = 0; text.Bytes() < bytes; ++i)
        text.Add(unit(i));
    text.Add(tail);
    return std::move(text).Closed(1);
}

// Thousands of IF KEY ... ELSE ... ENDIF blocks, one after another.
LineList Elses(std::size_t bytes)
{
    return OneRoutine(bytes, {}, [](std::size_t) { return LineList{"IF KEY", "MOVE(E)", "ELSE", "MOVE(W)", "ENDIF"}; },
                      {"END"});
}

// One IF and ELSE after ELSE.
LineList OneIfManyElses(std::size_t bytes)
{
    return OneRoutine(bytes, {"IF KEY"}, [](std::size_t) { return LineList{"MOVE(E)", "ELSE"}; },
                      {"MOVE(W)", "ENDIF", "END"});
}

// A label before each IF HITBY, the joined form that needs padding.
LineList LabelsBeforeHitBy(std::size_t bytes)
{
    return OneRoutine(
        bytes, {},
        [](std::size_t i) { return LineList{"LABEL L" + std::to_string(i), "IF HITBY Character5", "MOVE(E)", "ENDIF"}; },
        {"GOTO L0"});
}

// Labels named by offsets in no order, each jumped to from elsewhere.
LineList LabelsOutOfOrder(std::size_t bytes)
{
    constexpr std::size_t UNIT_BYTES = 44; // "LABEL Label0123", "IF KEY", "GOTO Label0123", "ENDIF"
    const std::size_t count = bytes / UNIT_BYTES + 1;
    SeededRandom random(bytes);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < count; ++i)
        offsets.push_back(CODE_AREA + i * 7);
    for (std::size_t i = count; i > 1; --i)
        std::swap(offsets[i - 1], offsets[random.Below(i)]);
    const auto name = [&offsets](std::size_t i) { return "Label" + Hex(offsets[i]); };
    Text text;
    text.Open(0);
    for (std::size_t i = 0; i < count; ++i)
        text.Add({"LABEL " + name(i), "IF KEY", "GOTO " + name(random.Below(count)), "ENDIF"});
    text.Add({"END"});
    return std::move(text).Closed(1);
}

// ELSE after ELSE outside any IF, after an IF that a LABEL closes, which
// the first of them may take.
LineList ElsesOutsideIfs(std::size_t bytes)
{
    return OneRoutine(bytes, {"IF KEY", "ENDIF", "LABEL A"}, [](std::size_t) { return LineList{"ELSE"}; }, {"END"});
}

// Labels one after another, each pair of them padded, each named by a GOTO.
LineList Labels(std::size_t bytes)
{
    return OneRoutine(
        bytes, {},
        [](std::size_t i) { return LineList{"LABEL L" + std::to_string(i), "GOTO L" + std::to_string(i)}; }, {"END"});
}

// The shortest lines a text can have that are not blank, none a statement:
// the most lines per byte for the compiler to hold.
LineList UnknownStatements(std::size_t bytes)
{
    return OneRoutine(bytes, {}, [](std::size_t) { return LineList{"X"}; }, {"END"});
}

// IFs nested one in the next, as deep as the size allows.
LineList NestedIfs(std::size_t bytes)
{
    const std::size_t depth = bytes / 13 + 1; // an "IF KEY" and an "ENDIF" line a level
    Text text;
    text.Open(0);
    text.Add(LineList(depth, "IF KEY"));
    text.Add({"MOVE(E)"});
    text.Add(LineList(depth, "ENDIF"));
    text.Add({"END"});
    return std::move(text).Closed(1);
}

// Every type's action full of IF ... ELSE blocks, its last ELSE left open
// for the next type's first line to close.
LineList ElsesAcrossTypes(std::size_t bytes)
{
    Text text;
    for (int t = 0; t < TYPE_COUNT; ++t) {
        text.Open(t);
        if (t > 0)
            text.Add({"MOVE(W)", "ENDIF"});
        while (text.Bytes() < bytes * static_cast<std::size_t>(t + 1) / TYPE_COUNT)
            text.Add({"IF KEY", "MOVE(E)", "ELSE", "MOVE(W)", "ENDIF"});
        text.Add(t + 1 < TYPE_COUNT ? LineList{"IF KEY", "MOVE(E)", "ELSE"} : LineList{"END"});
    }
    return std::move(text).Closed(TYPE_COUNT);
}

// A direct text of one block, each line stating its offset, running on as
// long as the size asks, past the last address if need be.
LineList DirectLongBlock(std::size_t bytes)
{
    Text text;
    text.Open(0);
    std::size_t offset = CODE_AREA;
    for (; text.Bytes() < bytes; offset += 3)
        text.Add({Hex(offset) + ": LOOK(S)"});
    text.Add({Hex(offset) + ": END"});
    return std::move(text).Closed(1);
}

} // namespace

const std::vector<HostileShape> HOSTILE_SHAPES = {
    {"elses", "IF ... ELSE ... ENDIF blocks one after another in one routine", Elses},
    {"one-if-elses", "one IF with ELSE after ELSE", OneIfManyElses},
    {"labels-hitby", "a label before each IF HITBY", LabelsBeforeHitBy},
    {"elses-across-types", "an ELSE left open in each type, closed in the next", ElsesAcrossTypes},
    {"elses-outside-ifs", "ELSE after ELSE outside any IF", ElsesOutsideIfs},
    {"labels", "a LABEL and a GOTO to it, again and again", Labels},
    {"labels-out-of-order", "labels named by offsets in no order, jumped to at random", LabelsOutOfOrder},
    {"unknown-statements", "a line of one letter, again and again", UnknownStatements},
    {"nested-ifs", "IFs nested as deep as the size allows", NestedIfs},
    {"direct-long-block", "a direct text of one block as long as the size", DirectLongBlock},
};

const HostileShape* FindHostileShape(std::string_view name)
{
    const auto found = std::find_if(HOSTILE_SHAPES.begin(), HOSTILE_SHAPES.end(),
                                    [name](const HostileShape& shape) { return shape.name == name; });
    return found == HOSTILE_SHAPES.end() ? nullptr : &*found;
}
