#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QStringList>
#include <QWidget>

#include <optional>

// What the caption views hold: the line shown now and the display settings it is shown with. A
// change repaints the view and renames it for the accessibility tree after the texts it shows.
class CaptionView : public QWidget
{
    Q_OBJECT
public:
    void setLine(std::optional<TranslationLine> line);
    void setSettings(const TranslationDisplaySettings& settings);

protected:
    CaptionView(std::optional<TranslationLine> line, TranslationDisplaySettings settings, QWidget* parent);

    // What the view paints.
    const std::optional<TranslationLine>& line() const { return m_line; }
    const TranslationDisplaySettings& settings() const { return m_settings; }

    // What the accessibility tree reads: the shown texts, one a line.
    virtual QString accessibleText() const;
    // Repaints and renames; a subclass calls it once it is built.
    void changed();

private:
    std::optional<TranslationLine> m_line;
    TranslationDisplaySettings m_settings;
};
