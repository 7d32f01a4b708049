#pragma once

#include <QAbstractButton>
#include <QFont>

// A text button of the floating bar that never takes the keyboard focus: the title (plain
// text on one line, left-aligned and cut with an ellipsis to the width it is given) or the issue's
// action (a capsule of the accent colour around its title, 10 px either side, at least 30 px high).
// Its text is plain text, never markup.
class BarTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look
    {
        title,
        capsule,
    };

    explicit BarTextButton(Look look, QWidget* parent = nullptr);

    Look look() const { return m_look; }

    static constexpr qreal textPixels = 12;
    static constexpr int capsulePadding = 10;
    static constexpr int capsuleHeight = 30;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text as drawn at the current width.
    QString shownText() const;
    QFont textFont() const;

    Look m_look;
};
