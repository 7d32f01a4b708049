#pragma once

#include <QFont>
#include <QLabel>

// A label of the kit: plain text (outside text is never read as markup) in the system font at a
// given size and weight, coloured from the palette of the appearance it is drawn in.
class KitLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Ink
    {
        primary,
        secondary,
        accent,
        // The onboarding screens' ink (journeyInk).
        journey,
    };

    KitLabel(const QString& text, qreal pixels, QFont::Weight weight, Ink ink, QWidget* parent = nullptr);

    Ink ink() const { return m_ink; }
    void setInk(Ink ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ink m_ink;
};
