#include "ui/dictation/InputHistoryCopyButton.h"

#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>
#include <QVBoxLayout>

InputHistoryCopyButton::InputHistoryCopyButton(const QString& preview, QWidget* parent)
    : QAbstractButton(parent), m_label(new KitLabel(preview, 14, QFont::Normal, KitLabel::Ink::primary, this))
{
    setAccessibleName(preview);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The label draws in its own ink, not the button text colour a button's child would take.
    m_label->setForegroundRole(QPalette::WindowText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Clicks anywhere on the text belong to the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize InputHistoryCopyButton::sizeHint() const
{
    return m_label->sizeHint();
}

QSize InputHistoryCopyButton::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

int InputHistoryCopyButton::heightForWidth(int width) const
{
    return m_label->heightForWidth(width);
}

void InputHistoryCopyButton::paintEvent(QPaintEvent*)
{
    // The label draws the text; a pressed button dims it a little, as a plain button does.
    QPainter painter(this);
    if (isDown()) {
        painter.fillRect(rect(), QColor(128, 128, 128, 30));
    }
    KitPainting::focusRing(painter, this, 6);
}
