/*
 * Shows an explanatory text in a popover under an info button. Each click goes through toggle(),
 * which hides a visible popover or else builds it if needed, sizes it, places it and shows it.
 * Once built, the popover is kept for later clicks, and its visibility is the only record of
 * whether it is open.
 */
#include "ui/kit/ContextHelp.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The popover's panel: a raised rounded surface.
class Popover : public QFrame
{
public:
    // Qt::Popup makes this a window of its own despite the parent, closed by Qt on a click outside
    // it. The parent still owns it.
    explicit Popover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        // Without a translucent window the corners outside the rounded panel would be filled in.
        setAttribute(Qt::WA_TranslucentBackground);
        KitPainting::followEnvironment(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance a = appearanceOf(this);
        KitPainting::fillRounded(painter, QRectF(rect()), 10, Palette::surface(a));
        KitPainting::strokeInside(painter, QRectF(rect()), 10, 1.0, Palette::hairline(a));
    }
};

} // namespace

ContextHelp::ContextHelp(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new SymbolButton("info.circle"_symbol, 15, QSize(28, 28), tr("Details"), this);
    m_button->setObjectName(QStringLiteral("contextHelpButton"));
    row->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &ContextHelp::toggle);
}

void ContextHelp::toggle()
{
    if (isShowing()) {
        m_popover->hide();
        return;
    }
    if (!m_popover) {
        m_popover = new Popover(this);
        m_popover->setObjectName(QStringLiteral("contextHelpPopover"));
        auto* column = new QVBoxLayout(m_popover);
        column->setContentsMargins(18, 18, 18, 18);
        auto* label = new KitLabel(m_text, 14, QFont::Normal, KitLabel::Ink::primary, m_popover);
        label->setObjectName(QStringLiteral("contextHelpText"));
        label->setWordWrap(true);
        column->addWidget(label);
        m_popover->setFixedWidth(320);
    }
    // With the width fixed at 320, this settles the height the wrapped text needs.
    m_popover->adjustSize();
    // A top-level window is placed in global coordinates. If the button's bottom centre is at
    // (500, 200), the popover goes to (340, 204): centred under it, 4 px lower.
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y() + 4);
    m_popover->show();
}
