/*
 * Adds reading helps to a plain text editor: script colouring, a find bar placed under the text,
 * and jumps from the word at the cursor to a matching line. Window-wide keys drive the find bar
 * and the jumps, and a Ctrl+left click on the text does a jump too. Each jump pushes the cursor's
 * prior position onto trail_, which GoBack pops, so Alt+Left retraces jumps newest first.
 */
#include "app/reading_aids.h"

#include <algorithm>
#include <functional>

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>

#include "app/find_bar.h"
#include "app/jump_target.h"
#include "app/script_colourer.h"
#include "app/utf16_view.h"

namespace {

void AddKey(QWidget* window, const QKeySequence& key, const std::function<void()>& action)
{
    // The shortcut is parented to the window, so it is deleted along with the window.
    QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, action);
}

} // namespace

ReadingAids::ReadingAids(QPlainTextEdit* text, QBoxLayout* layout, QWidget* window)
    : QObject(window), text_(text), viewport_(text->viewport()), findBar_(new FindBar(text, window))
{
    new ScriptColourer(text);
    // Inserting at the text's index plus one puts the find bar directly below the text area.
    layout->insertWidget(layout->indexOf(text) + 1, findBar_);
    // Mouse clicks reach the viewport, not the editor widget itself, so the viewport is the object
    // filtered.
    viewport_->installEventFilter(this);

    AddKey(window, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findBar_->Open(); });
    AddKey(window, QKeySequence(Qt::Key_F3), [this] { findBar_->FindNext(); });
    AddKey(window, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findBar_->FindPrevious(); });
    AddKey(window, QKeySequence(Qt::Key_Escape), [this] {
        if (findBar_->isVisible())
            findBar_->Close();
    });
    AddKey(window, QKeySequence(Qt::Key_F12), [this] { FollowJumpAtCursor(); });
    AddKey(window, QKeySequence(Qt::ALT | Qt::Key_Left), [this] { GoBack(); });
}

void ReadingAids::FollowJumpAtCursor()
{
    const QTextCursor cursor = text_->textCursor();
    const QString line = cursor.block().text();
    const std::optional<std::u16string> target =
        JumpTargetAt(Utf16Of(line), static_cast<std::size_t>(cursor.positionInBlock()));
    if (!target)
        return;
    // The scan starts at the top, so the first matching line wins; if none matches, nothing is
    // pushed and the cursor stays put.
    for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
        if (IsLineOfJumpTarget(Utf16Of(block.text()), *target)) {
            trail_.push_back(cursor.position());
            MoveCursorTo(block.position());
            return;
        }
    }
}

void ReadingAids::GoBack()
{
    if (trail_.empty())
        return;
    const int position = trail_.back();
    trail_.pop_back();
    MoveCursorTo(position);
}

// A Ctrl+click first places the cursor, as any click does, then follows the
// jump there.
bool ReadingAids::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == viewport_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A Ctrl+drag that selected text is not taken as a jump.
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier) &&
            !text_->textCursor().hasSelection())
            FollowJumpAtCursor();
    }
    return QObject::eventFilter(watched, event);
}

// The text may have changed since the position was left, so it is kept
// within the text.
void ReadingAids::MoveCursorTo(int position)
{
    QTextCursor cursor(text_->document());
    // characterCount includes the final paragraph separator, so for the text "ab" the count is 3
    // and the valid positions are 0 to 2.
    cursor.setPosition(std::clamp(position, 0, text_->document()->characterCount() - 1));
    text_->setTextCursor(cursor);
    text_->centerCursor();
}
