/*
 * Shows one history entry and lets a long list hold many entries before their widgets exist. A row
 * given a pattern answers the layout's size questions by putting its own preview into that shared,
 * built row and measuring it there, and it caches the answers. build() then makes the real
 * widgets, after which the size methods turn to the row's own layout. It is called from outside or
 * by the row itself when focus reaches it unbuilt. Clicks leave as signals carrying the row's
 * entry.
 */
#include "ui/dictation/InputHistoryRow.h"

#include "core/InputStrings.h"
#include "core/LocalDateText.h"
#include "core/UuidText.h"
#include "ui/dictation/InputHistoryCopyButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

// m_pattern stays null here, so build() skips the steps meant for a row that already has its place
// in a page.
InputHistoryRow::InputHistoryRow(InputHistoryItem item, QWidget* parent) : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("input.history.row.") + UuidText::format(m_item.id));
    build();
}

InputHistoryRow::InputHistoryRow(InputHistoryItem item, InputHistoryRow* pattern, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_pattern(pattern)
{
    setObjectName(QStringLiteral("input.history.row.") + UuidText::format(m_item.id));
    QSizePolicy policy = sizePolicy();
    // No layout exists yet to tell the parent that the height depends on the width, so the policy
    // says it, in step with hasHeightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Tab reaches the row before it is built; its copy button takes the focus from there.
    setFocusPolicy(Qt::TabFocus);
}

void InputHistoryRow::build()
{
    if (isBuilt()) {
        return;
    }
    // Setting m_copy makes isBuilt() true: from here the size methods use the row's own layout,
    // and another build() returns early.
    m_copy = new InputHistoryCopyButton(m_item.preview, this);
    m_time =
        new KitLabel(LocalDateText::shortTime(m_item.createdDate()), 11, QFont::Normal, KitLabel::Ink::secondary, this);
    m_delete = new SymbolButton("trash"_symbol, 13, QSize(24, 24),
                                InputStrings::unbranded(QT_TRANSLATE_NOOP("VoiceInputCore", "Delete entry")), this);
    const QString id = UuidText::format(m_item.id);
    m_copy->setObjectName(QStringLiteral("input.history.copy.") + id);
    m_time->setObjectName(QStringLiteral("inputHistoryTime"));
    m_delete->setObjectName(QStringLiteral("input.history.delete.") + id);
    m_delete->setToolTip(m_delete->accessibleName());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    column->addWidget(m_copy);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_time);
    bottom->addStretch(1);
    bottom->addWidget(m_delete);
    column->addLayout(bottom);

    connect(m_copy, &QAbstractButton::clicked, this, [this] { emit copyRequested(m_item); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_item); });

    // The pattern is consulted only while the row is unbuilt, so it can be let go now.
    if (m_pattern) {
        m_pattern = nullptr;
        // Widgets made now would come last in the window's focus order: they take the row's place,
        // which the row holds until then (setTabOrder moves nothing next to a widget without focus).
        setTabOrder(this, m_copy);
        setTabOrder(m_copy, m_delete);
        setFocusPolicy(Qt::NoFocus);
        // Shown with the row at once, not at the layout's next turn of the event loop.
        for (QWidget* child :
             {static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_delete)}) {
            child->show();
        }
        // The parent layout has to ask again, since the hints now come from the row's own layout.
        updateGeometry();
    }
}

// Other rows share the pattern, so it may still hold the preview of whichever row measured last;
// each measurement has to start here. The layout is invalidated even when the text is the same, so
// that it does not answer from sizes it remembers.
void InputHistoryRow::layOutPattern() const
{
    KitLabel* label = m_pattern->m_copy->label();
    if (label->text() != m_item.preview) {
        label->setText(m_item.preview);
        m_pattern->m_copy->updateGeometry();
    }
    m_pattern->layout()->invalidate();
}

QSize InputHistoryRow::sizeHint() const
{
    if (isBuilt()) {
        return QWidget::sizeHint();
    }
    if (!m_hints) {
        layOutPattern();
        m_hints = std::pair(m_pattern->sizeHint(), m_pattern->minimumSizeHint());
    }
    return m_hints->first;
}

QSize InputHistoryRow::minimumSizeHint() const
{
    if (isBuilt()) {
        return QWidget::minimumSizeHint();
    }
    // Called for its side effect: it fills both halves of m_hints.
    sizeHint();
    return m_hints->second;
}

bool InputHistoryRow::hasHeightForWidth() const
{
    return isBuilt() ? QWidget::hasHeightForWidth() : true;
}

int InputHistoryRow::heightForWidth(int width) const
{
    if (isBuilt()) {
        return QWidget::heightForWidth(width);
    }
    // After widths 700, 690, 710 and 680, a question for 690 is answered from here; one for 650 is
    // measured and pushes out 700, the oldest.
    for (const auto& [measured, height] : m_heights) {
        if (measured == width) {
            return height;
        }
    }
    layOutPattern();
    const int height = m_pattern->heightForWidth(width);
    // Layouts ask at a few widths in turn: the last few answers are kept.
    if (m_heights.size() == 4) {
        m_heights.removeFirst();
    }
    m_heights.append({width, height});
    return height;
}

void InputHistoryRow::changeEvent(QEvent* event)
{
    // Another font or style may lay the preview out differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_hints.reset();
        m_heights.clear();
    }
    QWidget::changeEvent(event);
}

void InputHistoryRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (isBuilt()) {
        return;
    }
    const bool backwards = event->reason() == Qt::BacktabFocusReason;
    // Both buttons are null until this returns, so it has to come before the focus is passed on.
    build();
    (backwards ? static_cast<QWidget*>(m_delete) : static_cast<QWidget*>(m_copy))->setFocus(event->reason());
}
