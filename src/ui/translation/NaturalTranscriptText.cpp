/*
 * Measures, paints and selects one text by means of QTextLayout. heightFor() measures without a
 * widget and keeps its results in a shared table, while layout() keeps one laid-out copy per
 * widget for painting and for finding the position under the mouse. Both go through layoutOf() and
 * lay(), so equal direction and width give equal heights. A new value or a resize drops the
 * widget's copy, and the next use rebuilds it. The selection is a pair of text positions, anchor
 * and cursor, both -1 when there is none.
 */
#include "ui/translation/NaturalTranscriptText.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/translation/NaturalWritingDirection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <cmath>
#include <tuple>

namespace {

// What the height depends on. The writing direction is left out because it is derived from the
// text.
struct MeasureKey
{
    QString text;
    double size;
    bool bold;
    int width;

    friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};

// Has to cover no field that the comparison ignores, or equal keys could land in different places.
size_t qHash(const MeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.size, key.bold, key.width);
}

// Heights measured so far; bounded, as transcripts grow without end.
QHash<MeasureKey, int>& measured()
{
    static QHash<MeasureKey, int> heights;
    return heights;
}
// When this many heights are kept, heightFor() empties the whole table before it adds the next
// one.
constexpr qsizetype keptHeights = 16384;

QFont fontOf(const NaturalTranscriptText::Value& value)
{
    // Zero, negative, infinite and non-numeric sizes become 1, so the font always gets a usable
    // size.
    const double size = std::isfinite(value.size) && value.size > 0 ? value.size : 1;
    return KitPainting::font(size, value.bold ? QFont::Bold : QFont::Normal);
}

// Lays `layout` out at `width` with the text's own direction, leading-aligned, lines apart by the
// line spacing; answers the height.
qreal lay(QTextLayout& layout, qreal width)
{
    layout.beginLayout();
    qreal y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what fills the line with text, so its height is known only after
        // this.
        line.setLineWidth(width);
        // The gap goes before a line, not after it: three lines of 20 pixels start at 0, 26 and
        // 52, and the height is 72 with nothing added below the last.
        if (!first) {
            y += NaturalTranscriptText::lineSpacing;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

std::unique_ptr<QTextLayout> layoutOf(const NaturalTranscriptText::Value& value, Qt::LayoutDirection direction)
{
    // Paragraph breaks of the text stay line breaks within the one paragraph.
    QString text = value.text;
    // One character replaces one, so a position in the layout is also a position in the value's
    // text, which selectedText() relies on.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, fontOf(value));
    QTextOption option;
    option.setTextDirection(direction);
    // Leading, not left: the edge follows the text's own direction, not the interface's.
    option.setAlignment(QStyle::visualAlignment(direction, Qt::AlignLeading));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
}

} // namespace

NaturalTranscriptText::NaturalTranscriptText(NaturalWritingDirection& directions, QWidget* parent)
    : QWidget(parent), m_directions(&directions)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Copy and select all arrive as key events, which need the focus that a click gives.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    KitPainting::followEnvironment(this);
}

bool NaturalTranscriptText::setValue(const Value& value)
{
    // Setting the same value again thus keeps the laid-out text and the selection.
    if (value == m_value) {
        return false;
    }
    const bool textChanged = value.text != m_value.text;
    m_value = value;
    if (textChanged) {
        m_direction = m_directions->of(value.text);
        // Positions in the old text mean nothing in the new one. A change of size or weight alone
        // keeps the selection, since the positions still fit.
        m_anchor = m_cursor = -1;
    }
    m_layout.reset();
    m_layoutWidth = -1;
    // The height may differ now, so the parent's layout has to ask for it again.
    updateGeometry();
    update();
    return true;
}

void NaturalTranscriptText::setInk(KitLabel::Ink ink)
{
    if (ink != m_ink) {
        m_ink = ink;
        update();
    }
}

int NaturalTranscriptText::heightFor(const Value& value, int width)
{
    QHash<MeasureKey, int>& heights = measured();
    const MeasureKey key{value.text, value.size, value.bold, width};
    if (const auto kept = heights.constFind(key); kept != heights.cend()) {
        return *kept;
    }
    if (heights.size() >= keptHeights) {
        heights.clear();
    }
    const auto layout = layoutOf(value, NaturalWritingDirection::shared().of(value.text));
    // Rounded up so that a fractional last row of pixels is not cut off; a width of zero or less
    // is measured as 1.
    const int height = int(std::ceil(lay(*layout, std::max(width, 1))));
    heights.insert(key, height);
    return height;
}

int NaturalTranscriptText::heightForWidth(int width) const
{
    return heightFor(m_value, width);
}

QSize NaturalTranscriptText::sizeHint() const
{
    // A widget narrower than 200 pixels hints at the height for 200, not at the much taller one
    // its narrow width would need.
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize NaturalTranscriptText::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

QTextLayout& NaturalTranscriptText::layout() const
{
    // Built on demand, as painting and mouse handling are what need it. The width is compared with
    // the widget's real one, though the lines themselves get at least 1 pixel.
    if (!m_layout || m_layoutWidth != width()) {
        m_layout = layoutOf(m_value, m_direction);
        m_layoutWidth = width();
        lay(*m_layout, std::max(width(), 1));
    }
    return *m_layout;
}

void NaturalTranscriptText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout.reset();
}

void NaturalTranscriptText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(this);
    painter.setPen(m_ink == KitLabel::Ink::secondary ? Palette::secondary(appearance)
                   : m_ink == KitLabel::Ink::accent  ? Palette::accent(appearance)
                                                     : Palette::primary(appearance));
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor >= 0 && m_cursor >= 0 && m_anchor != m_cursor) {
        QTextLayout::FormatRange range;
        // Dragging backwards puts the cursor before the anchor: anchor 9 and cursor 4 give start 4
        // and length 5.
        range.start = std::min(m_anchor, m_cursor);
        range.length = std::abs(m_cursor - m_anchor);
        QColor fill = Palette::accent(appearance);
        fill.setAlphaF(0.3F);
        range.format.setBackground(fill);
        selections.append(range);
    }
    layout().draw(&painter, QPointF(0, 0), selections);
}

int NaturalTranscriptText::positionAt(const QPointF& point) const
{
    QTextLayout& laidOut = layout();
    for (int i = 0; i < laidOut.lineCount(); ++i) {
        const QTextLine line = laidOut.lineAt(i);
        // The gap between lines is split in half: a first line of 20 pixels takes points above 23,
        // the next line those from 23 on. Points below the text count for the last line.
        if (point.y() < line.y() + line.height() + lineSpacing / 2 || i == laidOut.lineCount() - 1) {
            return line.xToCursor(point.x());
        }
    }
    return 0;
}

void NaturalTranscriptText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_anchor = m_cursor = positionAt(event->position());
        update();
    }
    QWidget::mousePressEvent(event);
}

void NaturalTranscriptText::mouseMoveEvent(QMouseEvent* event)
{
    // Losing the focus during a drag clears the anchor, and further moves then select nothing.
    if ((event->buttons() & Qt::LeftButton) && m_anchor >= 0) {
        m_cursor = positionAt(event->position());
        update();
    }
}

void NaturalTranscriptText::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is left out on purpose: it treats a double click as a press, which would
    // collapse the selection to a point.
    if (event->button() == Qt::LeftButton) {
        selectAll();
    }
}

void NaturalTranscriptText::keyPressEvent(QKeyEvent* event)
{
    // Without a selection the copy shortcut goes on to the base class, which leaves it for a
    // parent to handle, and the clipboard keeps its content.
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NaturalTranscriptText::focusOutEvent(QFocusEvent* event)
{
    // Clicking into another text takes the focus and so clears the selection here.
    m_anchor = m_cursor = -1;
    update();
    QWidget::focusOutEvent(event);
}

QString NaturalTranscriptText::selectedText() const
{
    if (m_anchor < 0 || m_cursor < 0 || m_anchor == m_cursor) {
        return {};
    }
    // Taken from the value, not the layout, so copied text has its original newlines.
    return m_value.text.mid(std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor));
}

void NaturalTranscriptText::selectAll()
{
    // In an empty text both ends become 0, which counts as no selection.
    m_anchor = 0;
    m_cursor = int(m_value.text.size());
    update();
}
