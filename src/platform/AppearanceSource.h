#pragma once

#include <QObject>

// The desktop's appearance settings that the painted controls follow: the colour scheme and the
// accessibility switches. Implementations report every change through changed(), so that widgets
// already on screen repaint in place.
class AppearanceSource : public QObject
{
    Q_OBJECT
public:
    // The desktop's colour-scheme preference; noPreference when it has none or cannot be read.
    enum class ColorScheme
    {
        noPreference,
        light,
        dark,
    };

    using QObject::QObject;

    virtual ColorScheme colorScheme() const = 0;
    virtual bool reduceMotion() const = 0;
    virtual bool reduceTransparency() const = 0;
    virtual bool increasedContrast() const = 0;
    // Whether the system draws its controls as translucent, tinted glass; without it the painted
    // controls take the older material look with a thin border.
    virtual bool prefersGlass() const = 0;

signals:
    void changed();
};

// Fixed settings, changed only by its owner: the program's override (and the tests' source).
class FixedAppearanceSource final : public AppearanceSource
{
    Q_OBJECT
public:
    using AppearanceSource::AppearanceSource;

    ColorScheme colorScheme() const override { return m_colorScheme; }
    bool reduceMotion() const override { return m_reduceMotion; }
    bool reduceTransparency() const override { return m_reduceTransparency; }
    bool increasedContrast() const override { return m_increasedContrast; }
    bool prefersGlass() const override { return m_prefersGlass; }

    void setColorScheme(ColorScheme scheme);
    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);
    void setIncreasedContrast(bool on);
    void setPrefersGlass(bool on);

private:
    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_increasedContrast = false;
    bool m_prefersGlass = false;
};
