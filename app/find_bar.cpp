#include "app/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/document_lines.h"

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
    field_->installEventFilter(this);
    status_->setObjectName(QStringLiteral("findStatus"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(field_, 1);
    layout->addWidget(status_, 1);

    connect(field_, &QLineEdit::textEdited, this,
            [this] { Find(PositionOf(text_->textCursor().selectionStart()), FindDirection::Forward); });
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

void FindBar::FindNext()
{
    Find(PositionOf(text_->textCursor().selectionEnd()), FindDirection::Forward);
}

void FindBar::FindPrevious()
{
    Find(PositionOf(text_->textCursor().selectionStart()), FindDirection::Backward);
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

void FindBar::Find(TextPosition from, FindDirection direction)
{
    const QString needle = field_->text();
    status_->clear();
    if (needle.isEmpty())
        return;
    const QTextDocument& document = *text_->document();
    const std::optional<TextMatch> match = FindMatch(DocumentLines(document), Utf16Of(needle), from, direction);
    if (!match) {
        status_->setText(tr("No matches"));
        return;
    }
    const int start = document.findBlockByNumber(static_cast<int>(match->start.line)).position() +
                      static_cast<int>(match->start.column);
    QTextCursor cursor(text_->document());
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(match->length), QTextCursor::KeepAnchor);
    text_->setTextCursor(cursor);
}

TextPosition FindBar::PositionOf(int documentPosition) const
{
    const QTextBlock block = text_->document()->findBlock(documentPosition);
    return {static_cast<std::size_t>(block.blockNumber()), static_cast<std::size_t>(documentPosition - block.position())};
}
