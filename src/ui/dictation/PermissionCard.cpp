/*
 * Builds a card as a column of heading, "Enabled" label and "Allow" button, and shows at most one
 * of the last two. The status comes from outside through setStatus, and statusFor derives a value
 * for it. A click on the button is only passed on as allowClicked and leaves the status as it was.
 * The surface and its border are painted by the card itself, beneath these children.
 */
#include "ui/dictation/PermissionCard.h"

#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A symbol followed by a text, as one label.
QWidget* symbolLabel(const QString& symbol, const QString& text, qreal pixels, QFont::Weight weight, KitLabel::Ink ink,
                     QWidget* parent, KitLabel** label)
{
    // Owns the symbol and the label, so the pointer handed back through `label` is valid only as
    // long as the holder lives.
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Leaves room around the symbol: 15 px gives a 20 px box, 13 px gives 18.
    const int frame = int(pixels) + 5;
    row->addWidget(new SymbolView(symbol, pixels, QSize(frame, frame), ink, holder), 0, Qt::AlignVCenter);
    *label = new KitLabel(text, pixels, weight, ink, holder);
    (*label)->setWordWrap(true);
    row->addWidget(*label, 1, Qt::AlignVCenter);
    holder->setAccessibleName(text);
    return holder;
}

} // namespace

PermissionCard::PermissionCard(const QString& title, const QString& symbol, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    QWidget* heading = symbolLabel(symbol, title, 15, QFont::DemiBold, KitLabel::Ink::primary, this, &m_title);
    // symbolLabel hands back only the text label, so the symbol is looked up among the holder's
    // children. The result is used unchecked and relies on symbolLabel putting one there.
    heading->findChild<SymbolView*>()->setObjectName(QStringLiteral("permission-symbol"));
    m_title->setObjectName(QStringLiteral("permission-title"));
    column->addWidget(heading);

    KitLabel* enabledText = nullptr;
    m_enabled = symbolLabel("checkmark.circle.fill"_symbol, tr("Enabled"), 13, QFont::Medium, KitLabel::Ink::accent,
                            this, &enabledText);
    m_enabled->setObjectName(QStringLiteral("permission-enabled"));
    column->addWidget(m_enabled, 0, Qt::AlignLeft);

    m_allow = new ActionButton(tr("Allow"), true, ActionButton::Role::none, this);
    m_allow->setObjectName(QStringLiteral("permission-allow"));
    // The button reads "Allow" on each card; the title as its description tells a screen reader
    // which permission is meant.
    m_allow->setAccessibleDescription(title);
    column->addWidget(m_allow, 0, Qt::AlignLeft);
    connect(m_allow, &QAbstractButton::clicked, this, &PermissionCard::allowClicked);

    KitPainting::followEnvironment(this);
    // Comes after both state widgets are made, since it sets their visibility; waiting hides the
    // two of them.
    setStatus(Status::waiting);
}

PermissionCard::Status PermissionCard::statusFor(bool enabled, bool microphoneCard, bool accessibilityReady)
{
    if (enabled) {
        return Status::enabled;
    }
    // Groups as (!microphoneCard || accessibilityReady) ? allow : waiting. A microphone card
    // without accessibility gives false || false and waits; another card gives true whatever the
    // third argument is.
    return !microphoneCard || accessibilityReady ? Status::allow : Status::waiting;
}

void PermissionCard::setStatus(Status status)
{
    m_status = status;
    // A hidden widget gives up its place in the column, so the card's preferred height changes
    // with the status.
    m_enabled->setVisible(status == Status::enabled);
    m_allow->setVisible(status == Status::allow);
    update();
}

QColor PermissionCard::borderColor() const
{
    const Appearance a = appearanceOf(this);
    if (m_status != Status::enabled) {
        return Palette::hairline(a);
    }
    QColor border = Palette::accent(a);
    border.setAlphaF(float(enabledBorderOpacity));
    return border;
}

void PermissionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(appearanceOf(this)));
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, borderColor());
}
