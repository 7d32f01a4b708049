#pragma once

#include "ui/kit/Palette.h"

#include <QFont>
#include <QLabel>

#include <functional>

// A label of the onboarding screens in a colour of its own (a tint, white over a picture): plain text
// (sample and outside text is never read as markup) in the system font, its colour worked out for
// the appearance it is drawn in, so an appearance change recolours it in place. Wrapped, it asks for
// its text's one-line width and gives up width by wrapping, never by cutting lines off.
class TintedLabel : public QLabel
{
    Q_OBJECT
public:
    using Color = std::function<QColor(Appearance)>;

    TintedLabel(const QString& text, qreal pixels, QFont::Weight weight, Color color, QWidget* parent = nullptr);

    // The colour for the appearance the label is drawn in now.
    QColor color() const;
    void setColor(Color color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
};
