/*
 * Passes one of a line's two texts, with the mode's font size and weight, to a text widget, and
 * dims the whole paragraph through one opacity effect until the line is final. The settings are
 * read inside setLine, so this class picks up a font change only when the line is set again.
 */
#include "ui/translation/TranscriptParagraph.h"

#include "translation/TranslationModel.h"
#include "ui/translation/NaturalTranscriptText.h"
#include "ui/translation/NaturalWritingDirection.h"
#include "ui/translation/TranscriptCard.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

TranscriptParagraph::TranscriptParagraph(TranslationModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("transcript-paragraph"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, padding, 0, padding);
    m_text = new NaturalTranscriptText(NaturalWritingDirection::shared(), this);
    m_text->setObjectName(QStringLiteral("transcript-paragraph-text"));
    column->addWidget(m_text);
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
}

void TranscriptParagraph::setLine(const TranslationLine& line, bool original)
{
    const TranslationDisplaySettings settings =
        m_model ? m_model->presentation()->displaySettings(m_model->mode()) : TranslationDisplaySettings{};
    m_text->setValue({original ? line.original : line.translated, settings.fontSize, settings.bold});
    // A final line switches the effect off, so it is painted directly instead of through an
    // offscreen pixmap.
    m_fade->setEnabled(!line.final);
    m_fade->setOpacity(line.final ? 1 : TranscriptCard::fadedOpacity);
}
