/*
 * Searches the text area's document with QTextDocument::find, driven by the bar's line edit:
 * typing searches again from the current selection's start, and Enter and Shift+Enter search from
 * the cursor. Each search clears the status first and sets it only when even the wrap-round pass
 * finds nothing.
 */
#include "app/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

FindBar::FindBar(QPlainTextEdit* text, QWidget* parent)
    : QWidget(parent), text_(text), field_(new QLineEdit(this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    field_->setObjectName(QStringLiteral("findText"));
    field_->setPlaceholderText(tr("Find"));
    field_->setClearButtonEnabled(true);
    // Out of the window's tab order, which stays as designed; Ctrl+F and a
    // click reach the field.
    field_->setFocusPolicy(Qt::ClickFocus);
    // The filter lets Enter in the field run a search instead of reaching the line edit.
    field_->installEventFilter(this);
    status_->setObjectName(QStringLiteral("findStatus"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(field_, 1);
    layout->addWidget(status_, 1);

    // As the text grows, the match found so far is found again, longer.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        QTextCursor from = text_->textCursor();
        // The cursor collapses to the selection's start, because searching from its end would skip
        // the match being extended.
        from.setPosition(from.selectionStart());
        Find(from, false);
    });
    hide();
}

void FindBar::Open()
{
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::Close()
{
    hide();
    text_->setFocus(Qt::OtherFocusReason);
}

// From the cursor, past the match it selects.
void FindBar::FindNext()
{
    Find(text_->textCursor(), false);
}

void FindBar::FindPrevious()
{
    Find(text_->textCursor(), true);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                FindPrevious();
            else
                FindNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::Find(const QTextCursor& from, bool backward)
{
    const QString needle = field_->text();
    status_->clear();
    if (needle.isEmpty())
        return;
    const QTextDocument& document = *text_->document();
    // Leaving out FindCaseSensitively is what makes the search ignore case; Qt searches forward
    // from past any selection the cursor holds.
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor match = document.find(needle, from, flags);
    if (match.isNull()) {
        QTextCursor otherEnd(text_->document());
        otherEnd.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        // A fresh cursor has no selection, so this pass covers the whole document and can return
        // the very match the first pass started after.
        match = document.find(needle, otherEnd, flags);
    }
    if (match.isNull()) {
        status_->setText(tr("No matches"));
        return;
    }
    text_->setTextCursor(match);
}
