/*
 * Shows a list of values as checkable buttons on a track and fades the selection from one to
 * another. The constructor builds one segment per value and sets the first selection without
 * animation; after that a click runs through choose() to setSelection(), and then
 * selectionChanged() goes out. A segment's index is its value's position in the list, which ties
 * the two together. The size hints and arrange() use the same text measurements, so the height
 * asked for fits the height used.
 */
#include "ui/kit/MacSegmentedPicker.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/SymbolView.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

QColor mix(const QColor& from, const QColor& to, double t)
{
    // Linear per channel, alpha included: from the light secondary's alpha of 128 to the accent's
    // 255, t = 0.5 gives about 191.
    const auto channel = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Semibold is the wider weight: measuring with it keeps the arrangement from changing when only the
// selection does.
QFont segmentFont(bool selected)
{
    return KitPainting::font(MacSegmentedPicker::textPixels, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

PickerSegment::PickerSegment(MacSegmentedPicker* picker, int index, const QString& text)
    : QAbstractButton(picker), m_picker(picker), m_index(index)
{
    ReturnKeyClick::install(this);
    setText(text);
    setAccessibleName(text);
    // Checkable for the state only: nextCheckState() is empty, so a click toggles nothing by
    // itself and the picker decides which segment is checked.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("segment%1").arg(index));
}

int PickerSegment::textHeight(int width) const
{
    const QFontMetrics metrics(segmentFont(true));
    if (!m_wrapping) {
        return metrics.height();
    }
    // The width is held at 1 or more because a very narrow picker can pass a negative one; the
    // height of 10000 just leaves room for the wrapped lines.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text())
        .height();
}

void PickerSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    // The fill's alpha and the text colour share t and fade together, while the font weight
    // switches at once with the checked state.
    const double t = selectedness.value(KitEnvironment::current().now());
    if (t > 0) {
        QColor fill = Palette::surface(a);
        fill.setAlphaF(float(t));
        KitPainting::fillRounded(painter, QRectF(rect()), MacSegmentedPicker::segmentRadius, fill);
    }
    painter.setPen(mix(Palette::secondary(a), Palette::accent(a), t));
    painter.setFont(segmentFont(isChecked()));
    const QRect box = rect().adjusted(MacSegmentedPicker::segmentPadding, 0, -MacSegmentedPicker::segmentPadding, 0);
    painter.drawText(box, Qt::AlignCenter | (m_wrapping ? Qt::TextWordWrap : Qt::TextSingleLine), text());
    KitPainting::focusRing(painter, this, MacSegmentedPicker::segmentRadius);
}

MacSegmentedPicker::MacSegmentedPicker(const QString& title, const QVariantList& values, const Label& label,
                                       const QVariant& selection, QWidget* parent)
    : QWidget(parent), m_values(values)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    KitPainting::followEnvironment(this);
    for (int i = 0; i < values.size(); ++i) {
        auto* segment = new PickerSegment(this, i, label(values.at(i)));
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        m_segments.push_back(segment);
    }
    m_selection = selection;
    for (PickerSegment* segment : m_segments) {
        const bool selected = m_values.at(segment->index()) == m_selection;
        segment->setChecked(selected);
        segment->selectedness.jump(selected ? 1.0 : 0.0);
    }
    arrange();
}

void MacSegmentedPicker::setSelection(const QVariant& value)
{
    m_selection = value;
    KitEnvironment& environment = KitEnvironment::current();
    for (PickerSegment* segment : m_segments) {
        const bool selected = m_values.at(segment->index()) == value;
        // Testing the target, not the current value, leaves a fade already heading the right way
        // alone when the same value is set again. Equal values in the list are all checked.
        if (segment->isChecked() != selected || segment->selectedness.target() != (selected ? 1.0 : 0.0)) {
            segment->setChecked(selected);
            environment.animate(segment, segment->selectedness, selected ? 1.0 : 0.0, selectionDuration,
                                Easing::easeInOut);
        }
    }
}

void MacSegmentedPicker::choose(int index)
{
    const QVariant value = m_values.at(index);
    // The selection changes before the signal, so a slot that reads selection() sees the new
    // value. Clicking the segment already selected emits too.
    setSelection(value);
    emit selectionChanged(value);
}

int MacSegmentedPicker::segmentTextWidth(int index) const
{
    return QFontMetrics(segmentFont(true)).horizontalAdvance(m_segments[size_t(index)]->text());
}

int MacSegmentedPicker::idealHorizontalWidth() const
{
    // Three texts of 40, 50 and 60 pixels need 6 + 6 for the track and gaps, then 64 + 74 + 84, so
    // 234. The max() keeps an empty picker from a negative gap.
    int width = 2 * trackPadding + spacing * std::max(0, int(m_segments.size()) - 1);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        width += segmentTextWidth(int(i)) + 2 * segmentPadding;
    }
    return width;
}

int MacSegmentedPicker::stackedHeight(int width) const
{
    // Has to match the text width in arrange(): at width 200 both give 200 - 6 - 24 = 170.
    const int textWidth = width - 2 * trackPadding - 2 * segmentPadding;
    int height = 2 * trackPadding + spacing * std::max(0, int(m_segments.size()) - 1);
    for (PickerSegment* segment : m_segments) {
        segment->setWrapping(true);
        height += std::max(segmentMinimumHeight, segment->textHeight(textWidth));
    }
    return height;
}

QSize MacSegmentedPicker::sizeHint() const
{
    return {idealHorizontalWidth(), heightForWidth(idealHorizontalWidth())};
}

QSize MacSegmentedPicker::minimumSizeHint() const
{
    // Stacked, a segment can be as narrow as one padded word.
    int widest = 0;
    const QFontMetrics metrics(segmentFont(true));
    for (PickerSegment* segment : m_segments) {
        for (const QString& word : segment->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
    }
    const int width = widest + 2 * segmentPadding + 2 * trackPadding;
    return {width, heightForWidth(width)};
}

int MacSegmentedPicker::heightForWidth(int width) const
{
    // The same threshold as in arrange(); if the two differed, a layout could reserve a single
    // row's height for a stack.
    if (width >= idealHorizontalWidth()) {
        return 2 * trackPadding + std::max(segmentMinimumHeight, QFontMetrics(segmentFont(true)).height());
    }
    return stackedHeight(width);
}

void MacSegmentedPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MacSegmentedPicker::arrange()
{
    const int count = int(m_segments.size());
    if (count == 0) {
        return;
    }
    m_stacked = width() < idealHorizontalWidth();
    const QRect inner = rect().adjusted(trackPadding, trackPadding, -trackPadding, -trackPadding);
    if (!m_stacked) {
        // Flexible segments share the width; one whose text needs more than an equal share keeps its
        // full width and the others share the rest.
        std::vector<int> widths(size_t(count), 0);
        std::vector<bool> fixed(size_t(count), false);
        // Ideals of 120, 60 and 50 at width 248 leave 236 to share. The first share is 78, so 120
        // is fixed and 116 remains for two; the next share is 58, so 60 is fixed too; the last
        // segment takes the remaining 56. Each fixed segment can shrink the share for the others,
        // which is why the passes repeat until one fixes nothing.
        int free = inner.width() - spacing * (count - 1);
        int flexible = count;
        bool changed = true;
        while (changed && flexible > 0) {
            changed = false;
            const int share = free / flexible;
            for (int i = 0; i < count; ++i) {
                const int ideal = segmentTextWidth(i) + 2 * segmentPadding;
                if (!fixed[size_t(i)] && ideal > share) {
                    fixed[size_t(i)] = true;
                    widths[size_t(i)] = ideal;
                    free -= ideal;
                    --flexible;
                    changed = true;
                }
            }
        }
        // Pixels lost to the whole-number division go one each to the first flexible segments: 100
        // over 3 gives 34, 33, 33, so the row fills the track exactly.
        int left = flexible > 0 ? free % flexible : 0;
        int x = inner.left();
        for (int i = 0; i < count; ++i) {
            int w = widths[size_t(i)];
            if (!fixed[size_t(i)]) {
                w = free / flexible + (left > 0 ? 1 : 0);
                left = std::max(0, left - 1);
            }
            // stackedHeight() may have turned wrapping on while a layout tried narrower widths, so
            // it is set again here.
            m_segments[size_t(i)]->setWrapping(false);
            m_segments[size_t(i)]->setGeometry(x, inner.top(), w, inner.height());
            x += w + spacing;
        }
    } else {
        const int textWidth = inner.width() - 2 * segmentPadding;
        int y = inner.top();
        for (PickerSegment* segment : m_segments) {
            segment->setWrapping(true);
            const int h = std::max(segmentMinimumHeight, segment->textHeight(textWidth));
            segment->setGeometry(inner.left(), y, inner.width(), h);
            y += h + spacing;
        }
    }
    update();
}

void MacSegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitPainting::fillRounded(painter, QRectF(rect()), trackRadius, Palette::fieldFill(appearanceOf(this)));
}
