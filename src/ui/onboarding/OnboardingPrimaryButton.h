#pragma once

#include "ui/kit/Animation.h"
#include "ui/onboarding/SoftShadow.h"

#include <QAbstractButton>
#include <QImage>
#include <QMargins>

// The primary button of the onboarding screens: a white 16 px semibold label on a blue gradient in a
// rounded rectangle of radius 20, at least 52 high and as wide as the layout gives it, over a soft
// blue shadow. Pressed it fades to 0.8 and shrinks to 0.985 (no shrinking under reduce motion), easing
// out over 0.15 s; disabled it is drawn at 0.4 without its shadow.
//
// The shadow falls outside the button's shape, so the widget keeps shadowMargins() around it: the
// shape is the widget's rectangle less those margins.
class OnboardingPrimaryButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OnboardingPrimaryButton(const QString& text, QWidget* parent = nullptr);

    static constexpr int minimumHeight = 52;
    static constexpr qreal cornerRadius = 20;
    static constexpr int sidePadding = 24;
    static constexpr qreal pressedOpacity = 0.8;
    static constexpr qreal disabledOpacity = 0.4;
    static constexpr qreal pressedScale = 0.985;

    static QMargins shadowMargins();
    // Only dialogs have default buttons: this makes Return and Enter anywhere inside `scope` click the
    // button while it is enabled, unless a focused multi-line text field claims the key first.
    void clickOnReturnWithin(QWidget* scope);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The rounded rectangle the button is drawn in.
    QRect shapeRect() const;
    // The opacity and scale the button is drawn with now.
    qreal currentOpacity() const;
    qreal currentScale() const;
    void pressChanged(bool pressed);

    // 0 at rest, 1 pressed.
    Animation m_press;
    SoftShadow m_shadow;
    // The button drawn at full opacity, then laid onto the widget faded as one piece.
    QImage m_layer;
};
