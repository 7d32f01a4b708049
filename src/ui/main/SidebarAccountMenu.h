#pragma once

#include <QToolButton>

class QMenu;

// The account menu at the foot of the sidebar: a borderless row of the "person.crop.circle" symbol
// (20 pixels) and "Account" (14 pixels, medium), padded 10, at least 40 high, the whole row taking
// clicks; its menu opens at once.
class SidebarAccountMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit SidebarAccountMenu(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal symbolPixels = 20;
    static constexpr qreal titlePixels = 14;
    static constexpr int spacing = 10;
    static constexpr int padding = 10;
    static constexpr int minimumRowHeight = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
};
