#pragma once

#include <array>

#include <QObject>
#include <QTextCharFormat>

class QPlainTextEdit;
class QTextBlock;
class QWidget;

// Colours the script in a text area as ColourRangesOf sorts its words,
// lines as they come into view: a loaded script is coloured a screenful at a
// time, however long it is, and an edited line again when it is next shown.
// The colours are formats of the lines' layouts, never of the text: the text
// and what is saved of it stay as they are.
class ScriptColourer : public QObject {
    Q_OBJECT

public:
    // The colours are drawn from the text area's palette, so that they stay
    // readable on a dark theme as on a light one.
    explicit ScriptColourer(QPlainTextEdit* text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ColourShownLines();
    void Colour(QTextBlock& block);
    // A changed line loses its colours until it is shown again.
    void ForgetColours(int position, int charsAdded);

    QPlainTextEdit* text_;
    // Events of the viewport reach the filter while the text area is taken
    // down, when it can no longer be asked for it.
    QWidget* viewport_;
    std::array<QTextCharFormat, 6> formats_;
    // Set while lines are coloured: the document reports each as a change.
    bool colouring_ = false;
};
