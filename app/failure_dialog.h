#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QWidget;

// The application's error report for a failure that escaped an event: a
// dialog titled with the application's name that shows the message and asks
// whether to go on or to end the program. True when the user chose to end
// it, which is the caller's to do.
[[nodiscard]] bool ShowFailureReport(QWidget* parent, std::string_view message);

// The report of a text that does not compile: a dialog that shows its faults
// and offers to go to the line of the first or to close, nothing more, since
// a fault in the text is the user's to mend. True when the user chose the
// line.
[[nodiscard]] bool ShowFaultReport(QWidget* parent, std::string_view report, std::size_t line);

// A failure's message as the error report shows it: with a full stop at the
// end when it has none.
std::string FailureReportText(std::string_view message);
