#pragma once

#include <QWidget>

class QPainter;

// The four-colour Google "G": the four GoogleLogoSegment pieces filled in the order blue, green,
// yellow, red, antialiased, square and centred in whatever space it is given. Decorative: hidden
// from accessibility (the button beside it names the provider).
class ProviderGoogleLogo : public QWidget
{
    Q_OBJECT
public:
    explicit ProviderGoogleLogo(QWidget* parent = nullptr);

    // Draws the mark into `box`, scaled to its shorter side and centred.
    static void paint(QPainter& painter, const QRectF& box);

    static constexpr int side = 20;
    QSize sizeHint() const override { return {side, side}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
