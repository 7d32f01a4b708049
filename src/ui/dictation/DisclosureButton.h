#pragma once

#include <QAbstractButton>

// The header of a collapsible group: a chevron that points right while the group is closed and
// down while it is open, then the group's title in one line. Checked means open; a click toggles it.
class DisclosureButton : public QAbstractButton
{
    Q_OBJECT
public:
    DisclosureButton(const QString& text, qreal pixels, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal chevronPixels = 10;
    static constexpr int chevronBox = 14;
    static constexpr int spacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};
