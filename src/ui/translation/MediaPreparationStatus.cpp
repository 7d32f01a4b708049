/*
 * Paints a translucent capsule behind a spinner and a text, and rewrites the text from the model's
 * preparingAudio when it is built and whenever that changes.
 */
#include "ui/translation/MediaPreparationStatus.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QHBoxLayout>
#include <QPainter>

MediaPreparationStatus::MediaPreparationStatus(TranslationModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("media-preparation-status"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    row->addWidget(new ActivitySpinner(ActivitySpinner::Size::small, this));
    m_text = new KitLabel(QString(), 13, QFont::Normal, KitLabel::Ink::primary, this);
    m_text->setObjectName(QStringLiteral("media-preparation-text"));
    row->addWidget(m_text);
    KitPainting::followEnvironment(this);
    if (model != nullptr) {
        connect(model, &TranslationModel::preparingAudioChanged, this, &MediaPreparationStatus::refresh);
    }
    refresh();
}

void MediaPreparationStatus::refresh()
{
    // A model that is gone counts as not preparing audio, so the video text is shown.
    const bool audio = m_model && m_model->preparingAudio();
    m_text->setText(audio ? tr("Preparing playback audio…") : tr("Preparing video…"));
    setAccessibleName(m_text->text());
    // The two texts differ in length, so the widget is resized to its layout's new hint and the
    // capsule fits the text again.
    adjustSize();
}

void MediaPreparationStatus::paintEvent(QPaintEvent*)
{
    // A thin material: the surface, mostly opaque, in a capsule.
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    QColor material = Palette::surface(a);
    material.setAlphaF(0.85f);
    const QRectF capsule(rect());
    // Half the height as the radius makes both ends semicircles: a height of 44 gives 22.
    KitPainting::fillRounded(painter, capsule, capsule.height() / 2, material);
}
