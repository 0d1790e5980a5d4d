#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextCursor;

// The bar under the text area that finds text in it, ignoring case: it finds
// as the user types, Enter goes to the next match and Shift+Enter to the
// previous one, round the end of the text to its other end. A match is
// selected in the text area; when there is none, the bar says so and the
// cursor stays where it was.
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
    // Selects the first match after `from` (before it, `backward`), or says
    // there is none.
    void Find(const QTextCursor& from, bool backward);

    QPlainTextEdit* text_;
    QLineEdit* field_;
    QLabel* status_;
};
