#pragma once

#include <string_view>

#include <QString>

// The text of a QString as the functions of app/ read it; the view lasts as
// long as the string is unchanged.
inline std::u16string_view Utf16Of(const QString& text)
{
    return std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}
