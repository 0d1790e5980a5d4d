#pragma once

#include <string>
#include <string_view>

class QWidget;

// The application's error report for a failure that escaped an event: a
// dialog titled with the application's name that shows the message and asks
// whether to go on or to end the program. Ending leaves the event loop at
// once with a failure status.
void ShowFailureReport(QWidget* parent, std::string_view message);

// A failure's message as the error report shows it: with a full stop at the
// end when it has none.
std::string FailureReportText(std::string_view message);
