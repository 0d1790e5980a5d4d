#pragma once

#include <vector>

#include <QObject>

class FindBar;
class QBoxLayout;
class QPlainTextEdit;
class QWidget;

// What helps the user read a script in the text area, none of which changes
// the text: colours, the find bar (Ctrl+F; F3 and Shift+F3 find the next and
// previous match; Esc closes the bar), and following a jump to the line it
// names (Ctrl+click on its target or F12 with the cursor on it; Alt+Left
// goes back along the places left this way).
class ReadingAids : public QObject {
public:
    // Puts the find bar, hidden, into `layout` right under `text`.
    ReadingAids(QPlainTextEdit* text, QBoxLayout* layout, QWidget* window);

    void FollowJumpAtCursor();
    void GoBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveCursorTo(int position);

    QPlainTextEdit* text_;
    // Events of the text area's viewport are filtered while the text area
    // itself is taken down, when it can no longer be asked for it.
    QWidget* viewport_;
    FindBar* findBar_;
    // The cursor positions left by following jumps, the latest last.
    std::vector<int> trail_;
};
