#include "app/script_colourer.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/script_colours.h"
#include "app/utf16_view.h"

namespace {

// A block's user state once its colours are set; a new or changed block has
// the state -1.
constexpr int COLOURED = 1;

QColor Mixed(const QColor& a, const QColor& b, float shareOfB)
{
    const auto mix = [shareOfB](float x, float y) { return x + (y - x) * shareOfB; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

// The theme's link colour turned round the colour wheel by `turn` degrees and
// drawn a third of the way to the text colour: the link colour is made to
// stand out on the theme's background, each turn of it keeps its lightness,
// and the share of text colour tones down the brighter hues.
QColor Tint(const QPalette& palette, int turn)
{
    QColor link = palette.color(QPalette::Active, QPalette::Link);
    const int hue = link.hslHue() < 0 ? 240 : link.hslHue(); // grey has no hue to turn
    const int saturation = link.hslHue() < 0 ? 255 : link.hslSaturation();
    link.setHsl((hue + turn + 360) % 360, saturation, link.lightness());
    return Mixed(link, palette.color(QPalette::Active, QPalette::Text), 1.0f / 3);
}

QTextCharFormat Format(const QColor& colour, bool bold = false)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

ScriptColourer::ScriptColourer(QPlainTextEdit* text) : QObject(text), text_(text), viewport_(text->viewport())
{
    const QPalette palette = text->palette();
    auto set = [this](ScriptColour colour, QTextCharFormat format) {
        formats_[static_cast<std::size_t>(colour)] = std::move(format);
    };
    set(ScriptColour::Keyword, Format(Tint(palette, 0)));
    set(ScriptColour::Flow, Format(Tint(palette, 60), true));
    set(ScriptColour::Heading, Format(Tint(palette, 0), true));
    set(ScriptColour::Label, Format(Tint(palette, -120)));
    set(ScriptColour::Number, Format(Tint(palette, 150)));
    set(ScriptColour::Frame, Format(palette.color(QPalette::Active, QPalette::PlaceholderText)));

    connect(text->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { ForgetColours(position, charsAdded); });
    viewport_->installEventFilter(this);
}

// Before the text area paints, the lines it will show get their colours.
bool ScriptColourer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == viewport_)
        ColourShownLines();
    return QObject::eventFilter(watched, event);
}

void ScriptColourer::ColourShownLines()
{
    const QTextBlock last = text_->cursorForPosition(QPoint(0, text_->viewport()->height())).block();
    for (QTextBlock block = text_->cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        if (block.userState() != COLOURED)
            Colour(block);
        if (block == last)
            break;
    }
}

void ScriptColourer::Colour(QTextBlock& block)
{
    const QString text = block.text();
    QList<QTextLayout::FormatRange> formats;
    for (const ColourRange& range : ColourRangesOf(Utf16Of(text), block.blockNumber() == 0))
        formats.append({static_cast<int>(range.start), static_cast<int>(range.length),
                        formats_[static_cast<std::size_t>(range.colour)]});
    colouring_ = true;
    block.layout()->setFormats(formats);
    block.setUserState(COLOURED);
    text_->document()->markContentsDirty(block.position(), block.length());
    colouring_ = false;
}

void ScriptColourer::ForgetColours(int position, int charsAdded)
{
    if (colouring_)
        return;
    const QTextDocument* document = text_->document();
    const QTextBlock end = document->findBlock(position + charsAdded).next();
    for (QTextBlock block = document->findBlock(position); block.isValid() && block != end; block = block.next())
        block.setUserState(-1);
}
