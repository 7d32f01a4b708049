#pragma once

#include "core/TranslationMode.h"
#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QPointer>
#include <QWidget>

class KitLabel;
class NaturalTranscriptText;
class QGraphicsOpacityEffect;
class PlainToolButton;
class TranslationModel;

// One line of the transcript's card list: the language tag (conversations), the button that plays
// the media from the line, the original, a dashed divider and the translation, each only when it has
// something to show. A painted rounded card: the surface in subtitle layout, the accent tint for the
// line under the playback position, nothing in the floating subtitles; a line still changing is drawn
// faded. A list reuses one card for other lines: setLine shows another line in place.
class TranscriptCard : public QWidget
{
    Q_OBJECT
public:
    TranscriptCard(TranslationModel* model, bool floating, QWidget* parent = nullptr);

    // Shows `line`; `current` says it is the line under the playback position. Reads the mode, its
    // display settings and the open record from the model at this moment.
    void setLine(const TranslationLine& line, bool current);

    // The height the card needs to show `line` at `width` under the model's current mode and
    // settings, from the texts' measured heights: a list sizes its rows without laying them out.
    int heightFor(const TranslationLine& line, int width) const;

    // The catalogue name of a service language code, "zh" read as "zh-Hans" and "iw" as "he"; empty
    // for a code the catalogue does not list.
    static QString languageName(const QString& code);

    static constexpr qreal radius = 12;
    static constexpr qreal borderWidth = 0.5;
    static constexpr qreal fadedOpacity = 0.6;
    static constexpr qreal currentTint = 0.1;
    static constexpr qreal dividerOpacity = 0.22;
    static constexpr qreal dash = 3;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the card shows of a line under the model's current mode and settings.
    struct Parts
    {
        TranslationMode mode = TranslationMode::microphone;
        TranslationDisplaySettings settings;
        QString tag;
        bool play = false;
        bool original = false;
        bool divider = false;
        bool translation = false;
        double size = 0;
        bool bold = false;
    };
    Parts partsOf(const TranslationLine& line) const;
    void seek();

    QPointer<TranslationModel> m_model;
    bool m_floating;
    TranslationLine m_line;
    bool m_current = false;
    TranslationMode m_mode = TranslationMode::microphone;
    TranslationDisplaySettings m_settings;
    KitLabel* m_tag = nullptr;
    PlainToolButton* m_play = nullptr;
    NaturalTranscriptText* m_original = nullptr;
    QWidget* m_divider = nullptr;
    NaturalTranscriptText* m_translation = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
};
