#pragma once

#include <QWidget>

// The soft vertical gradient the product tour lays behind its pages: in the light scheme a pale
// blue at the top turning white by the middle, in the dark scheme a deep blue turning into the
// onboarding background. Decorative: hidden from accessibility.
class BridgeWelcomeBackground : public QWidget
{
    Q_OBJECT
public:
    explicit BridgeWelcomeBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
