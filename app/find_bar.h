#pragma once

#include <QWidget>

#include "app/find_in_text.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The bar under the text area that finds text in it: it finds as the user
// types, Enter goes to the next match and Shift+Enter to the previous one. A match is selected in the text area; when there is
// none, the bar says so and the cursor stays where it was.
class FindBar : public QWidget {
public:
    FindBar(QPlainTextEdit* text, QWidget* parent);

    // Shows the bar with its text selected, ready to be typed over.
    void Open();
    void Close();
    void FindNext();
    void FindPrevious();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects the match that FindMatch gives from `from`, or says there is none.
    void Find(TextPosition from, FindDirection direction);
    TextPosition PositionOf(int documentPosition) const;

    QPlainTextEdit* text_;
    QLineEdit* field_;
    QLabel* status_;
};
