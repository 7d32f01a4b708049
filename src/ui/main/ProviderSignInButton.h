#pragma once

#include "ui/kit/Animation.h"

#include <QAbstractButton>
#include <QImage>

#include <functional>

class ActivitySpinner;

// One of the three full-width sign-in tiles of the account screen: the provider's icon and
// "Continue with …" in a row centred on a 48 high rounded tile (radius 14) of the surface colour,
// with a hairline of the primary colour at 7 % (10 % in the dark). The whole tile takes clicks and
// runs the action. While busy the kit's spinner replaces the icon and the tile keeps full strength
// even where its group is disabled; the press feedback is ProviderPressStyle's.
class ProviderSignInButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Provider
    {
        apple,
        google,
        email,
    };

    ProviderSignInButton(Provider provider, bool busy, std::function<void()> action, QWidget* parent = nullptr);

    static QString title(Provider provider);

    void setBusy(bool busy);

    static constexpr int tileHeight = 48;
    static constexpr qreal cornerRadius = 14;
    static constexpr int iconSide = 20;
    static constexpr int iconSpacing = 10;
    // The hairline's opacity in the light and the dark scheme.
    static constexpr qreal lightBorderOpacity = 0.07;
    static constexpr qreal darkBorderOpacity = 0.10;

    // The icon's frame in a tile `width` wide whose row (icon, spacing and title) is `rowWidth` wide:
    // the row centred on whole pixels, the icon at its start, in the middle of the tile's height.
    static QRectF iconRect(qreal width, qreal rowWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // The opacity and scale it is drawn with now.
    qreal currentOpacity() const;
    qreal currentScale() const;
    void pressChanged(bool pressed);
    void paintTile(QPainter& painter) const;
    qreal rowWidth() const;

    Provider m_provider;
    bool m_busy;
    ActivitySpinner* m_spinner;
    // The focus came from the keyboard: only then is it drawn.
    bool m_keyboardFocus = false;
    // 0 at rest, 1 pressed.
    Animation m_press;
    // The tile drawn at full strength, laid onto the widget faded and scaled as one piece.
    QImage m_layer;
};
