#pragma once

#include <string>
#include <string_view>

// A failure's message as the error report shows it: with a full stop at the
// end when it has none.
std::string FailureReportText(std::string_view message);
