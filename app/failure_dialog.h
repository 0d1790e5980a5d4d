#pragma once

#include <string>
#include <string_view>

class QWidget;

// The application's error report for a failure that escaped an event: a
// dialog titled with the application's name that shows the message and asks
// whether to go on or to end the program. True when the user chose to end
// it, which is the caller's to do.
[[nodiscard]] bool ShowFailureReport(QWidget* parent, std::string_view message);

// A failure's message as the error report shows it: with a full stop at the
// end when it has none.
std::string FailureReportText(std::string_view message);
