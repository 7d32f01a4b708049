/*
 * Holds the line and settings a caption view paints, and ignores an equal value so that it causes
 * neither a repaint nor a rename.
 */
#include "ui/translation/CaptionView.h"

#include "ui/translation/CaptionText.h"

// Does not call changed(): accessibleText() is virtual, and a subclass's override is not yet in
// effect here.
CaptionView::CaptionView(std::optional<TranslationLine> line, TranslationDisplaySettings settings, QWidget* parent)
    : QWidget(parent), m_line(std::move(line)), m_settings(settings)
{
}

void CaptionView::setLine(std::optional<TranslationLine> line)
{
    if (line == m_line) {
        return;
    }
    m_line = std::move(line);
    changed();
}

void CaptionView::setSettings(const TranslationDisplaySettings& settings)
{
    if (settings == m_settings) {
        return;
    }
    m_settings = settings;
    changed();
}

QString CaptionView::accessibleText() const
{
    return CaptionText::shownTexts(m_line, m_settings.content).texts().join(QLatin1Char('\n'));
}

void CaptionView::changed()
{
    setAccessibleName(accessibleText());
    update();
}
