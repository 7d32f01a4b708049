/*
 * Virtualises the transcript: a height and a top are kept for each row in two parallel vectors,
 * while widgets exist only for rows near the viewport. setRows, appendRows and changeRows bring
 * the vectors up to date and end in updateRange, which derives the scroll range from the content
 * height and calls placeRows. A moved scroll bar, whether by hand or by the animation of centre,
 * reaches placeRows through scrollContentsBy. Widgets that leave the neighbourhood of the viewport
 * go hidden into m_spare and are taken from there before new ones are created.
 */
#include "ui/translation/TranscriptList.h"

#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/translation/NaturalTranscriptText.h"
#include "ui/translation/TranscriptCard.h"
#include "ui/translation/TranscriptFilter.h"
#include "ui/translation/TranscriptParagraph.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Rows this far outside the viewport are built too, so that a small scroll shows built rows.
constexpr int overscan = 200;

// The ring over the rows, which cover the list's own face: it lets the pointer through.
class TranscriptFocusFrame : public QWidget
{
public:
    TranscriptFocusFrame(QWidget* list, QWidget* parent) : QWidget(parent), m_list(list)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitPainting::focusRing(painter, QRectF(rect()), 8, appearanceOf(m_list));
    }

private:
    QWidget* m_list;
};

} // namespace

TranscriptList::TranscriptList(TranslationModel* model, const TranscriptFilter* lines, bool floating, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_floating(floating), m_lines(lines)
{
    setObjectName(QStringLiteral("transcript-list"));
    setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Transcript"));
    // A child of the list and not of the viewport, so the ring lies above the viewport and its
    // rows and does not move with them.
    m_focusFrame = new TranscriptFocusFrame(this, this);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Never shown: measure() asks it for the heights of lines that have no widget.
    m_measureCard = new TranscriptCard(model, floating, this);
    m_measureCard->hide();
    // Connected for the whole life of the list; stepScroll returns at once unless a centring is
    // under way.
    connect(&KitEnvironment::current().ticker(), &FrameTicker::frame, this, &TranscriptList::stepScroll);
}

TranscriptList::~TranscriptList() = default;

int TranscriptList::rowWidth() const
{
    // Outside the floating layout 16 pixels are kept free on each side, so a viewport of 400 gives
    // rows of 368. The lower bound of 1 keeps a viewport without width from yielding a zero or
    // negative one.
    return std::max(1, viewport()->width() - (m_floating ? 0 : 32));
}

int TranscriptList::measure(const TranslationLine& line) const
{
    ++m_measurements;
    switch (m_kind) {
    case Rows::cards:
        return m_measureCard->heightFor(line, rowWidth());
    case Rows::originals:
    case Rows::translations: {
        const TranslationDisplaySettings settings =
            m_model ? m_model->presentation()->displaySettings(m_model->mode()) : TranslationDisplaySettings{};
        const QString& text = m_kind == Rows::originals ? line.original : line.translated;
        return NaturalTranscriptText::heightFor({text, settings.fontSize, settings.bold}, rowWidth()) +
               2 * TranscriptParagraph::padding;
    }
    }
    return 0;
}

int TranscriptList::contentHeight() const
{
    const int spacing = m_floating ? 10 : 8;
    // The spacing is counted after the last row too. Two rows of 40 and 60 in the non-floating
    // layout start at 6 and 54, so the rows end at 54 + 60 + 8 = 122 and the content is 122 + 1 +
    // 6 = 129 high. An empty list comes to 6 + 1 + 6 = 13.
    const int rows = m_tops.empty() ? 0 : m_tops.back() + m_heights.back() + spacing;
    // The rows, then the one-pixel end mark the list scrolls to.
    return std::max(rows, verticalPadding) + 1 + verticalPadding;
}

int TranscriptList::count() const
{
    return int(m_heights.size());
}

void TranscriptList::setRows(Rows kind)
{
    const bool kindChanged = kind != m_kind;
    m_kind = kind;
    if (kindChanged) {
        // takeRow hands out spare widgets without checking their type, so a change of kind must
        // discard the built and the spare ones alike; a leftover card could otherwise turn up
        // among paragraphs.
        for (QWidget* row : std::as_const(m_built)) {
            delete row;
        }
        m_built.clear();
        for (QWidget* row : m_spare) {
            delete row;
        }
        m_spare.clear();
    }
    // Done for an unchanged kind as well, because the filter's lines or the text settings may
    // differ since the last call.
    remeasure();
}

void TranscriptList::remeasure()
{
    const int spacing = m_floating ? 10 : 8;
    // Remembered so that resizeEvent can tell a new width, which alters the heights, from a new
    // height alone.
    m_width = rowWidth();
    m_heights.clear();
    m_tops.clear();
    int top = verticalPadding;
    const int rows = m_lines->count();
    m_tops.reserve(size_t(rows));
    m_heights.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        m_tops.push_back(top);
        m_heights.push_back(measure(m_lines->line(i)));
        top += m_heights.back() + spacing;
    }
    // Every built row may show another line now.
    for (QWidget* row : std::as_const(m_built)) {
        row->hide();
        m_spare.push_back(row);
    }
    // With nothing left in m_built, placeRows fetches the line afresh for each row it needs; a
    // widget kept here would go on showing its old line.
    m_built.clear();
    updateRange();
}

// Relies on `first` being equal to count(), which the pane checks before it calls: the new entries
// go to the end of both vectors whatever `first` says.
void TranscriptList::appendRows(int first, int last)
{
    const int spacing = m_floating ? 10 : 8;
    for (int i = first; i <= last; ++i) {
        const int top = m_tops.empty() ? verticalPadding : m_tops.back() + m_heights.back() + spacing;
        m_tops.push_back(top);
        m_heights.push_back(measure(m_lines->line(i)));
    }
    updateRange();
}

void TranscriptList::changeRows(int first, int last)
{
    // Bounded by the measured rows, since the filter can hold rows that have not been appended
    // here yet.
    for (int index = std::max(first, 0); index <= last && size_t(index) < m_heights.size(); ++index) {
        const TranslationLine& line = m_lines->line(index);
        const int height = measure(line);
        const int delta = height - m_heights[size_t(index)];
        m_heights[size_t(index)] = height;
        // Only the rows below move. If row 2 grows from 40 to 60, the tops from row 3 on rise by
        // 20 and no other text is measured.
        if (delta != 0) {
            for (size_t i = size_t(index) + 1; i < m_tops.size(); ++i) {
                m_tops[i] += delta;
            }
        }
        // A row without a widget needs nothing more: it reads its line when placeRows builds it.
        if (QWidget* row = m_built.value(index)) {
            showLine(row, line);
        }
    }
    updateRange();
}

void TranscriptList::setCurrentLine(const std::optional<QString>& id)
{
    if (id == m_current) {
        return;
    }
    m_current = id;
    // All built rows are shown again, because one may have to lose the mark of the current line
    // while another gains it. Spare rows get theirs when they are next used.
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        showLine(it.value(), m_lines->line(int(it.key())));
    }
}

void TranscriptList::updateRange()
{
    const int before = verticalScrollBar()->maximum();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    // Called outright, since the range only moves the scroll value when the old value no longer
    // fits, and otherwise scrollContentsBy would not run.
    placeRows();
    // Announced after the range is set and the rows are placed, so a receiver that scrolls to the
    // bottom reaches the new end.
    if (verticalScrollBar()->maximum() != before) {
        emit contentHeightChanged();
    }
}

// The widgets are children of the viewport, which owns them. A spare one still holds its former
// line, so the caller has to follow up with showLine.
QWidget* TranscriptList::takeRow()
{
    if (!m_spare.empty()) {
        QWidget* row = m_spare.back();
        m_spare.pop_back();
        return row;
    }
    if (m_kind == Rows::cards) {
        return new TranscriptCard(m_model, m_floating, viewport());
    }
    return new TranscriptParagraph(m_model, viewport());
}

void TranscriptList::showLine(QWidget* row, const TranslationLine& line) const
{
    if (auto* card = qobject_cast<TranscriptCard*>(row)) {
        card->setLine(line, m_current && *m_current == line.id);
    } else if (auto* paragraph = qobject_cast<TranscriptParagraph*>(row)) {
        paragraph->setLine(line, m_kind == Rows::originals);
    }
}

void TranscriptList::placeRows()
{
    const int offset = verticalScrollBar()->value();
    // With an offset of 1000 and a viewport 400 high, rows touching 800 to 1600 are built.
    const int from = offset - overscan;
    const int to = offset + viewport()->height() + overscan;
    // The first row that ends below `from`, and the first that starts below `to`.
    const auto first = std::partition_point(m_tops.begin(), m_tops.end(), [&](const int& top) {
        // The parameter is a reference into m_tops, so its address gives the row number and with
        // it the height; taken by value it would point outside the vector. The search needs tops
        // and row ends in ascending order.
        const size_t i = size_t(&top - m_tops.data());
        return top + m_heights[i] < from;
    });
    const auto last = std::partition_point(first, m_tops.end(), [&](int top) { return top <= to; });
    const qsizetype begin = first - m_tops.begin();
    const qsizetype end = last - m_tops.begin();

    // Rows out of reach are given up before new ones are taken, so that a scroll can reuse the
    // widgets it has just freed.
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it.key() < begin || it.key() >= end) {
            it.value()->hide();
            m_spare.push_back(it.value());
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    const int left = m_floating ? 0 : 16;
    for (qsizetype i = begin; i < end; ++i) {
        QWidget* row = m_built.value(i);
        if (!row) {
            row = takeRow();
            showLine(row, m_lines->line(int(i)));
            m_built.insert(i, row);
        }
        // Set for rows already built too: tops are in content coordinates, and a changed offset
        // moves each row in the viewport.
        row->setGeometry(left, m_tops[size_t(i)] - offset, rowWidth(), m_heights[size_t(i)]);
        row->show();
    }
}

std::optional<QRect> TranscriptList::rowFrame(const QString& id) const
{
    const int i = m_lines->rowOf(id);
    if (i < 0 || size_t(i) >= m_tops.size()) {
        return std::nullopt;
    }
    return QRect(m_floating ? 0 : 16, m_tops[size_t(i)] - verticalScrollBar()->value(), rowWidth(),
                 m_heights[size_t(i)]);
}

void TranscriptList::scrollToBottom()
{
    // Stops a running centring, whose next frame would otherwise pull the view away from the end.
    m_scrolling = false;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TranscriptList::centre(const QString& id, bool animated)
{
    const std::optional<QRect> frame = rowFrame(id);
    // Before its first layout the viewport has no height to centre in; its resize asks again.
    if (!frame || viewport()->height() <= 0 || !isVisible()) {
        return;
    }
    const int offset = verticalScrollBar()->value();
    // The frame is in viewport coordinates, so the offset is added back. An offset of 1000, a row
    // centre at 500 and a viewport 400 high give 1300; near either end the clamp wins and the row
    // stays off centre.
    const int target =
        std::clamp(offset + frame->center().y() - viewport()->height() / 2, 0, verticalScrollBar()->maximum());
    KitEnvironment& environment = KitEnvironment::current();
    if (!animated || environment.reduceMotion()) {
        m_scrolling = false;
        verticalScrollBar()->setValue(target);
        return;
    }
    // Starts from where the view is now, which may be halfway through an earlier centring.
    m_scroll.jump(offset);
    m_scroll.start(target, environment.now(), centreDuration, Easing::easeInOut);
    m_scrolling = true;
    environment.ticker().animate(viewport(), m_scroll.end());
}

void TranscriptList::stepScroll()
{
    if (!m_scrolling) {
        return;
    }
    const Clock::Duration now = KitEnvironment::current().now();
    // The position is set before the end is tested, so the frame that reaches the end still moves
    // the view.
    verticalScrollBar()->setValue(int(std::lround(m_scroll.value(now))));
    if (now >= m_scroll.end()) {
        m_scrolling = false;
    }
}

void TranscriptList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (rowWidth() != m_width) {
        remeasure();
    } else {
        // A new height leaves the row heights valid; only the range and the set of rows near the
        // viewport change.
        updateRange();
    }
    emit viewportResized();
    refreshFocusFrame();
}

void TranscriptList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    refreshFocusFrame();
}

void TranscriptList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    refreshFocusFrame();
}

void TranscriptList::refreshFocusFrame()
{
    // Covers the viewport alone, which leaves the scroll bar outside the ring.
    m_focusFrame->setGeometry(viewport()->geometry());
    m_focusFrame->setVisible(KitEnvironment::current().showsFocusRing(this));
    m_focusFrame->raise();
}

void TranscriptList::scrollContentsBy(int, int)
{
    // Nothing is shifted by the given distances: the rows are placed anew from the scroll bar's
    // value.
    placeRows();
}

void TranscriptList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Sent before the view moves, so the pane has stopped following by the time the scroll
        // takes effect.
        emit keyboardScrolled();
        break;
    default:
        break;
    }
    switch (event->key()) {
    // Home and End are handled here; the arrow and page keys are left to the base class.
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
