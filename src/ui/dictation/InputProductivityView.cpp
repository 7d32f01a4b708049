/*
 * Shows either one sentence or a pair of figure blocks, all built once in the constructor and
 * afterwards switched by visibility. setMetrics and setVertical store their value and return early
 * when it is unchanged; otherwise the first rewrites the texts through refresh and the second
 * moves the blocks through arrange. The constructor calls both helpers last, because they use the
 * labels, blocks and layout made before them. heightFor only measures, so it can be asked about an
 * arrangement that is not on screen.
 */
#include "ui/dictation/InputProductivityView.h"

#include "ui/kit/ContextHelp.h"
#include "ui/kit/KitLabel.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

InputProductivityView::InputProductivityView(const InputProductivity& metrics, bool vertical, QWidget* parent)
    : QWidget(parent), m_metrics(metrics), m_vertical(vertical)
{
    setObjectName(QStringLiteral("inputProductivity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_empty = new KitLabel(tr("Your first dictation starts your progress. Words written and estimated time saved "
                              "will appear here."),
                           emptyPixels, QFont::Normal, KitLabel::Ink::secondary, this);
    m_empty->setObjectName(QStringLiteral("productivity-empty"));
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    m_figures = new QWidget(this);
    m_figures->setObjectName(QStringLiteral("productivity-figures"));
    m_figureLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_figures);
    m_figureLayout->setContentsMargins(0, 0, 0, 0);
    // The help button needs a parent before its block exists, so it starts under the figures
    // widget; figureBlock moves it into the minutes block.
    m_help =
        new ContextHelp(tr("On this computer. Estimated against typing 40 words/min, minus recording and processing "
                           "time. Word counts are approximate, not billing usage."),
                        m_figures);
    m_wordsBlock = figureBlock(&m_wordsValue, &m_wordsLabel, tr("Words written"), nullptr);
    m_wordsBlock->setObjectName(QStringLiteral("productivity-words"));
    m_wordsValue->setObjectName(QStringLiteral("productivity-words-value"));
    m_wordsLabel->setObjectName(QStringLiteral("productivity-words-label"));
    m_minutesBlock = figureBlock(&m_minutesValue, &m_minutesLabel, tr("Minutes saved · estimated"), m_help);
    m_minutesBlock->setObjectName(QStringLiteral("productivity-minutes"));
    m_minutesValue->setObjectName(QStringLiteral("productivity-minutes-value"));
    m_minutesLabel->setObjectName(QStringLiteral("productivity-minutes-label"));
    m_help->setObjectName(QStringLiteral("productivity-help"));
    m_figureLayout->addWidget(m_wordsBlock);
    m_figureLayout->addWidget(m_minutesBlock);
    // The stretch takes the spare room, so the two blocks stay together at the start of the column
    // or the row.
    m_figureLayout->addStretch(1);
    column->addWidget(m_figures);

    arrange();
    refresh();
}

// Builds a value above a label row and hands both labels back through the out parameters, so that
// the constructor can name them and refresh can fill in the value later. Adding the block to a
// layout is left to the caller. With a null help the label stands alone in its row.
QWidget* InputProductivityView::figureBlock(KitLabel** value, KitLabel** label, const QString& text, ContextHelp* help)
{
    auto* block = new QWidget(m_figures);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(blockSpacing);
    *value = new KitLabel(QString(), valuePixels, QFont::DemiBold, KitLabel::Ink::primary, block);
    column->addWidget(*value, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setSpacing(labelSpacing);
    *label = new KitLabel(text, labelPixels, QFont::Normal, KitLabel::Ink::secondary, block);
    row->addWidget(*label, 0, Qt::AlignVCenter);
    if (help) {
        help->setParent(block);
        row->addWidget(help, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    column->addLayout(row);
    // A fixed policy holds the block at its size hint, which is the height heightFor counts for
    // it.
    block->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return block;
}

void InputProductivityView::setMetrics(const InputProductivity& metrics)
{
    if (m_metrics == metrics) {
        return;
    }
    m_metrics = metrics;
    refresh();
}

void InputProductivityView::setVertical(bool vertical)
{
    if (m_vertical == vertical) {
        return;
    }
    m_vertical = vertical;
    arrange();
}

// The width matters only for the sentence, which wraps; the blocks count at their size hints. With
// two blocks 50 px high, the stacked form takes 50 + 20 + 50 = 120 px and the side-by-side form 50
// px, the taller of the two.
int InputProductivityView::heightFor(bool vertical, int width) const
{
    // This must stay the same test as in refresh, or the height would belong to the part that is
    // hidden.
    if (m_metrics.sessions < 1) {
        return m_empty->heightForWidth(width);
    }
    const int words = m_wordsBlock->sizeHint().height();
    const int minutes = m_minutesBlock->sizeHint().height();
    return vertical ? words + verticalSpacing + minutes : std::max(words, minutes);
}

QString InputProductivityView::wordsText(qint64 words)
{
    return QLocale().toString(words);
}

// For example, 754 seconds / 60 = 12.566..., shown as "12.6".
QString InputProductivityView::minutesText(double secondsSaved)
{
    // One decimal, rounded to the nearest tenth, in the C locale's form whatever the user's locale.
    return QString::number(secondsSaved / 60.0, 'f', 1);
}

void InputProductivityView::arrange()
{
    // The same two blocks move between the arrangements; only the direction and spacing change.
    m_figureLayout->setDirection(m_vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_figureLayout->setSpacing(m_vertical ? verticalSpacing : horizontalSpacing);
    // The alignment belongs to each layout item and has to follow the direction: left edges line
    // up in a column, vertical centres in a row.
    const Qt::Alignment alignment = m_vertical ? Qt::AlignLeft : Qt::AlignVCenter;
    m_figureLayout->setAlignment(m_wordsBlock, alignment);
    m_figureLayout->setAlignment(m_minutesBlock, alignment);
}

void InputProductivityView::refresh()
{
    const bool empty = m_metrics.sessions < 1;
    m_empty->setVisible(empty);
    m_figures->setVisible(!empty);
    // The figures are written even while they are hidden, so they are already right when the first
    // session makes them visible.
    m_wordsValue->setText(wordsText(m_metrics.words));
    m_minutesValue->setText(minutesText(m_metrics.secondsSaved));
}
