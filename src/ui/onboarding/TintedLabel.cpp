#include "ui/onboarding/TintedLabel.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QTextBoundaryFinder>

#include <algorithm>

TintedLabel::TintedLabel(const QString& text, qreal pixels, QFont::Weight weight, Color color, QWidget* parent)
    : QLabel(parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(KitPainting::font(pixels, weight));
    KitPainting::followEnvironment(this);
}

QColor TintedLabel::color() const
{
    return m_color ? m_color(appearanceOf(this)) : Palette::primary(appearanceOf(this));
}

void TintedLabel::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

QSize TintedLabel::sizeHint() const
{
    if (!wordWrap()) {
        return QLabel::sizeHint();
    }
    // QLabel picks a "pleasing" shape for wrapped text; a line of sample text asks for one line and
    // wraps only when the layout has less room.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text()).width() +
                      margins.left() + margins.right() + 2 * margin() + 1;
    return {width, heightForWidth(width)};
}

QSize TintedLabel::minimumSizeHint() const
{
    if (!wordWrap()) {
        return QLabel::minimumSizeHint();
    }
    // Narrower than its widest unbreakable piece (a word; one character of Chinese) a label would
    // have to cut it.
    const QString shown = text();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
    int word = 0;
    qsizetype start = 0;
    while (breaks.toNextBoundary() != -1) {
        const qsizetype end = breaks.position();
        word = std::max(word, fontMetrics().horizontalAdvance(shown.mid(start, end - start).trimmed()));
        start = end;
    }
    const QMargins margins = contentsMargins();
    const QSize hint = sizeHint();
    // The height is the one-line height: the layout asks for the height at the width it gives.
    return {std::min(hint.width(), word + margins.left() + margins.right() + 2 * margin() + 1), hint.height()};
}

void TintedLabel::paintEvent(QPaintEvent* event)
{
    const QColor ink = color();
    if (palette().color(QPalette::WindowText) != ink) {
        // Set once per change of colour; the repaint it asks for finds the colour in place.
        QPalette inked = palette();
        inked.setColor(QPalette::WindowText, ink);
        inked.setColor(QPalette::Text, ink);
        setPalette(inked);
    }
    QLabel::paintEvent(event);
}
