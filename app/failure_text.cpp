/*
 * Appends a full stop unless the message already ends with one.
 */
#include "app/failure_text.h"

std::string FailureReportText(std::string_view message)
{
    std::string text(message);
    if (!text.ends_with('.'))
        text += '.';
    return text;
}
