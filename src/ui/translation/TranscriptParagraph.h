#pragma once

#include "translation/TranslationLine.h"

#include <QPointer>
#include <QWidget>

class NaturalTranscriptText;
class QGraphicsOpacityEffect;
class TranslationModel;

// One line of the transcript's document view: the original or the translation alone, as running
// text 4 pixels above and below, faded while the line still changes.
class TranscriptParagraph : public QWidget
{
    Q_OBJECT
public:
    TranscriptParagraph(TranslationModel* model, QWidget* parent = nullptr);

    // Shows the original of `line` when `original`, else its translation, at the mode's transcript
    // font.
    void setLine(const TranslationLine& line, bool original);

    static constexpr int padding = 4;

private:
    QPointer<TranslationModel> m_model;
    NaturalTranscriptText* m_text = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
};
