#pragma once

#include <string_view>

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include "app/text_lines.h"

// The text of a QString as the functions of app/ read it; the view lasts as
// long as the string is unchanged.
inline std::u16string_view Utf16Of(const QString& text)
{
    return std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

// A text document's lines (its blocks) for the searches of app/.
class DocumentLines : public TextLines {
public:
    explicit DocumentLines(const QTextDocument& document) : document_(document) {}
    std::size_t Count() const override { return static_cast<std::size_t>(document_.blockCount()); }
    std::u16string Line(std::size_t index) const override
    {
        return document_.findBlockByNumber(static_cast<int>(index)).text().toStdU16String();
    }

private:
    const QTextDocument& document_;
};
