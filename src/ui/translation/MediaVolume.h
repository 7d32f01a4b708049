#pragma once

#include "ui/kit/FeatureControl.h"

#include <QPointer>

class PopoverFrame;
class QSlider;
class TranslationModel;

// The volume control of the media transport: a "Volume" control whose symbol shows a muted speaker
// at volume 0, and a popover with a slider bound to the model's volume from 0 to 1.
class MediaVolume : public FeatureControl
{
    Q_OBJECT
public:
    explicit MediaVolume(TranslationModel* model, QWidget* parent = nullptr);

    // The symbol for a volume: "speaker.slash" at exactly 0, otherwise "speaker.wave.2".
    static QString symbolFor(double volume);

    static constexpr int sliderWidth = 160;
    static constexpr int padding = 18;
    // The slider moves in thousandths of the full volume.
    static constexpr int steps = 1000;

private:
    // The slider of the open popover, or null.
    QSlider* slider() const;
    void open();
    void refresh();

    QPointer<TranslationModel> m_model;
    QPointer<PopoverFrame> m_popover;
};
