/*
 * Shows the model's volume as a speaker symbol and, on a click, opens a popover whose slider sets
 * it. No volume is kept here: a slider move goes to the model's setVolume, and volumeChanged comes
 * in through refresh, which updates the symbol and an open slider. The slider is looked up by
 * object name, so the name in open must match the one in slider.
 */
#include "ui/translation/MediaVolume.h"

#include "translation/TranslationModel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

MediaVolume::MediaVolume(TranslationModel* model, QWidget* parent)
    : FeatureControl(tr("Volume"), symbolFor(model != nullptr ? model->volume() : 1.0), FeatureControl::Kind::action,
                     parent),
      m_model(model)
{
    setObjectName(QStringLiteral("media-volume"));
    connect(this, &QAbstractButton::clicked, this, &MediaVolume::open);
    if (model != nullptr) {
        connect(model, &TranslationModel::volumeChanged, this, &MediaVolume::refresh);
    }
}

QSlider* MediaVolume::slider() const
{
    return m_popover ? m_popover->findChild<QSlider*>(QStringLiteral("media-volume-slider")) : nullptr;
}

QString MediaVolume::symbolFor(double volume)
{
    return volume == 0 ? "speaker.slash"_symbol : "speaker.wave.2"_symbol;
}

void MediaVolume::refresh()
{
    if (!m_model) {
        return;
    }
    setSymbol(symbolFor(m_model->volume()));
    if (QSlider* shown = slider()) {
        // Without the blocker, setValue would emit valueChanged and write the rounded step back to
        // the model: 0.3337 becomes step 334, then 0.334.
        const QSignalBlocker quiet(shown);
        shown->setValue(int(std::lround(std::clamp(m_model->volume(), 0.0, 1.0) * steps)));
    }
}

void MediaVolume::open()
{
    // The QPointer reads null once the popover is destroyed, so a click builds a new one only
    // then.
    if (!m_model || m_popover) {
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    auto* volume = new QSlider(Qt::Horizontal, content);
    volume->setObjectName(QStringLiteral("media-volume-slider"));
    volume->setAccessibleName(tr("Volume"));
    volume->setFixedWidth(sliderWidth);
    volume->setRange(0, steps);
    const double current = m_model->volume();
    // Set before valueChanged is connected, so opening writes nothing to the model. A volume that
    // is not finite opens at full, step 1000.
    volume->setValue(int(std::lround((std::isfinite(current) ? std::clamp(current, 0.0, 1.0) : 1.0) * steps)));
    column->addWidget(volume);
    KitPainting::inkStockControls(content);
    connect(volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_model) {
            m_model->setVolume(double(value) / steps);
        }
    });
    m_popover = new PopoverFrame(content, this);
    m_popover->setObjectName(QStringLiteral("media-volume-popover"));
    m_popover->showAt(this, PopoverFrame::Edge::bottom);
}
