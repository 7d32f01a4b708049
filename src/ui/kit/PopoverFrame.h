#pragma once

#include <QFrame>

// A popover's panel: a popup window drawn as a raised rounded surface around one content widget.
// It closes like any popup (a click elsewhere, Escape) and reports it through dismissed(), and it
// is deleted once closed, so that its content starts afresh each time.
class PopoverFrame : public QFrame
{
    Q_OBJECT
public:
    enum class Edge
    {
        top,
        bottom,
    };

    PopoverFrame(QWidget* content, QWidget* parent);

    // Shows the panel beside `anchor`'s `edge`, centred on it horizontally and kept on its screen.
    // Where the screen has no room for it on that edge but has on the other, it opens on the other.
    void showAt(QWidget* anchor, Edge edge);

    static constexpr qreal cornerRadius = 12;
    static constexpr int gap = 6;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
