#pragma once

// Names the application "Quorble Decoder" (the title of its error reports)
// and ties its windows to the installed desktop entry and icon. Call once,
// right after the QApplication is created.
void SetUpApplication();
