#pragma once

#include "ui/kit/KitLabel.h"

#include <QAbstractButton>

// A plain text button in the accent colour, as a link in running text: its title is plain text in
// the system font at the given size, with no bezel. A quieter one takes another ink (secondary).
// Disabled, it is drawn at the kit's disabled opacity.
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    LinkButton(const QString& text, qreal pixels, QWidget* parent = nullptr);

    KitLabel::Ink ink() const { return m_ink; }
    void setInk(KitLabel::Ink ink);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    KitLabel::Ink m_ink = KitLabel::Ink::accent;
    bool m_hovered = false;
};
