/*
 * Stacks rows in a column with dividers between them and paints the rounded card behind. A divider
 * is added together with the row that follows it, so the last row never has one, however many are
 * added later.
 */
#include "ui/dictation/InputHistoryCard.h"

#include "ui/dictation/InputHistoryRow.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A hairline across the card, from the inset to the trailing edge.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("inputHistoryDivider"));
        setFixedHeight(1);
        KitPainting::followEnvironment(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::primary(appearanceOf(this), 0.1));
    }
};

} // namespace

InputHistoryCard::InputHistoryCard(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inputHistoryCard"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void InputHistoryCard::addRow(InputHistoryRow* row)
{
    if (!m_rows.isEmpty()) {
        auto* divider = new Divider(this);
        // The column has no margins, so that rows span the card; this inner layout indents the
        // divider alone. Three rows make two dividers.
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(dividerInset, 0, 0, 0);
        inset->addWidget(divider);
        m_layout->addLayout(inset);
    }
    // As the row's parent the card deletes it with itself; m_rows only lists the pointers in
    // order.
    row->setParent(this);
    m_layout->addWidget(row);
    m_rows.append(row);
}

void InputHistoryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, palette().color(QPalette::Base));
}
