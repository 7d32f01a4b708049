/*
 * Keeps a wrapping label as tall as its text needs at the present width. New text, a resize and a
 * font change each lead to fitHeight(), and the size hint reports the same height to the layout.
 */
#include "ui/main/WrappingLabel.h"

#include <QEvent>

WrappingLabel::WrappingLabel(qreal pixels, QFont::Weight weight, Ink ink, int maximumLines, QWidget* parent)
    : KitLabel(QString(), pixels, weight, ink, parent), m_maximumLines(maximumLines)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (m_maximumLines > 0) {
        setMaximumHeight(m_maximumLines * fontMetrics().lineSpacing());
    }
}

void WrappingLabel::setWrappedText(const QString& text)
{
    setText(text);
    fitHeight();
}

void WrappingLabel::resizeEvent(QResizeEvent* event)
{
    KitLabel::resizeEvent(event);
    fitHeight();
}

void WrappingLabel::changeEvent(QEvent* event)
{
    KitLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitHeight();
    }
}

QSize WrappingLabel::sizeHint() const
{
    QSize hint = KitLabel::sizeHint();
    if (width() > 0) {
        hint.setHeight(fittedHeight());
    }
    return hint;
}

int WrappingLabel::fittedHeight() const
{
    // Empty text takes no room at all. With a limit of 2 lines at a spacing of 18, a needed height
    // of 54 becomes 36.
    int needed = text().isEmpty() ? 0 : heightForWidth(width());
    if (m_maximumLines > 0) {
        needed = std::min(needed, m_maximumLines * fontMetrics().lineSpacing());
    }
    return needed;
}

void WrappingLabel::fitHeight()
{
    const int needed = fittedHeight();
    // Setting the height can cause another resize, which comes back here; stopping at an equal
    // height ends that.
    if (needed != minimumHeight()) {
        setMinimumHeight(needed);
        updateGeometry();
    }
}
