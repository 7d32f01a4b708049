/*
 * Builds a scrolling column of options for one translation mode and keeps it in step with the
 * model. The mode decides at construction which sections exist: media gets the language button,
 * microphone and conversation get the voice options. Controls write to the model directly, and the
 * model's change signals lead to refresh, which sets the controls from the model again. Signals
 * are blocked there where setting a control would otherwise write back to the model.
 */
#include "ui/translation/TranslationOptionsView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/kit/TranslationModeLook.h"
#include "ui/translation/TranslationDisplaySettingsView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Puts the widgets on one line without margins. A null entry becomes a stretch, so {title, null,
// value} pushes the value to the far edge. The layout gives the widgets to the holder, so they may
// be passed in without a parent.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        if (widget) {
            line->addWidget(widget, 0, Qt::AlignVCenter);
        } else {
            line->addStretch(1);
        }
    }
    return holder;
}

} // namespace

TranslationOptionsView::TranslationOptionsView(TranslationModel* model, TranslationMode mode, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_mode(mode)
{
    setObjectName(QStringLiteral("translation-options"));
    setFixedSize(frame);
    setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    KitPainting::inkStockControls(this);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto* header = new QWidget(content);
    header->setObjectName(QStringLiteral("translation-options-header"));
    // Title and symbol are all that is taken from the look, and the symbol is drawn in the primary
    // ink, so the look's tint plays no part here.
    const TranslationModeLook look = TranslationModeLook::of(mode, Appearance::light);
    header->setAccessibleName(look.title);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(6);
    auto* icon = new SymbolView(look.symbol, 15, QSize(20, 20), KitLabel::Ink::primary, header);
    icon->setObjectName(QStringLiteral("translation-options-symbol"));
    headerLine->addWidget(icon);
    auto* headerTitle = new KitLabel(look.title, 15, QFont::DemiBold, KitLabel::Ink::primary, header);
    headerTitle->setObjectName(QStringLiteral("translation-options-title"));
    headerLine->addWidget(headerTitle);
    headerLine->addStretch(1);
    column->addWidget(header);

    column->addWidget(new TranslationDisplaySettingsView(model, mode, false, content));

    if (mode == TranslationMode::media) {
        m_mediaDivider = new Divider(content);
        m_mediaDivider->setObjectName(QStringLiteral("translation-options-media-divider"));
        column->addWidget(m_mediaDivider);
        m_languages = new ActionButton(tr("Change translation languages"), false, ActionButton::Role::none, content);
        m_languages->setObjectName(QStringLiteral("translation-options-languages"));
        connect(m_languages, &QAbstractButton::clicked, this, [this] { reopenMediaSetup(m_model); });
        column->addWidget(m_languages, 0, Qt::AlignLeft);
    }

    if (mode == TranslationMode::microphone || mode == TranslationMode::conversation) {
        m_voiceDivider = new Divider(content);
        m_voiceDivider->setObjectName(QStringLiteral("translation-options-voice-divider"));
        column->addWidget(m_voiceDivider);

        m_voice = new QWidget(content);
        m_voice->setObjectName(QStringLiteral("translation-options-voice"));
        auto* voice = new QVBoxLayout(m_voice);
        voice->setContentsMargins(0, 0, 0, 0);
        voice->setSpacing(voiceSpacing);
        voice->addWidget(new KitLabel(tr("Voice options"), 13, QFont::DemiBold, KitLabel::Ink::primary, m_voice));

        m_speak = new SwitchToggle(tr("Speak translation"));
        m_speak->setObjectName(QStringLiteral("translation-options-speak"));
        // toggled also fires when code changes the switch, which is why refresh blocks its
        // signals.
        connect(m_speak, &QAbstractButton::toggled, this, [this](bool on) {
            if (m_model) {
                m_model->setSpeak(on);
            }
        });
        voice->addWidget(new SettingRow(tr("Speak translation"), m_speak, m_voice));

        m_noise = new QComboBox;
        m_noise->setObjectName(QStringLiteral("translation-options-noise"));
        ThinScrollBarStyle::apply(m_noise->view());
        m_noise->setAccessibleName(tr("Noise reduction"));
        // The item data is the value stored in the model. The order matters too: refresh selects
        // index 0 for Smart and 1 for Strong.
        m_noise->addItem(tr("Smart"), false);
        m_noise->addItem(tr("Strong"), true);
        // activated fires for a choice by the user and not for setCurrentIndex, so refresh can set
        // the index without a blocker.
        connect(m_noise, &QComboBox::activated, this, [this](int index) {
            if (m_model) {
                m_model->setStrongNoiseReduction(m_noise->itemData(index).toBool());
            }
        });
        voice->addWidget(new SettingRow(tr("Noise reduction"), m_noise, m_voice));

        auto* speedTitle = new KitLabel(tr("Voice speed"), 12, QFont::Normal, KitLabel::Ink::secondary);
        m_speed = new KitLabel(QString(), 12, QFont::Normal, KitLabel::Ink::secondary);
        m_speed->setObjectName(QStringLiteral("translation-options-speed-label"));
        m_speedRow = row(m_voice, {speedTitle, nullptr, m_speed});
        m_speedRow->setObjectName(QStringLiteral("translation-options-speed-row"));
        voice->addWidget(m_speedRow);
        m_speedSlider = new QSlider(Qt::Horizontal, m_voice);
        m_speedSlider->setObjectName(QStringLiteral("translation-options-speed"));
        m_speedSlider->setAccessibleName(tr("Voice speed"));
        // QSlider holds whole numbers, so the range is in tenths and a step of 1 changes the speed
        // by 0.1.
        m_speedSlider->setRange(slowestSpeed, fastestSpeed);
        m_speedSlider->setSingleStep(1);
        m_speedSlider->setPageStep(1);
        connect(m_speedSlider, &QSlider::valueChanged, this, [this](int tenths) {
            if (m_model) {
                // Tenths divided by ten: 15 stores exactly 1.5.
                m_model->setSpeechSpeed(tenths / 10.0);
            }
        });
        voice->addWidget(m_speedSlider);
        column->addWidget(m_voice);

        // A child of the content and not of m_voice, so the note is not greyed out when refresh
        // disables the voice section.
        m_note = new KitLabel(tr("Stop translation to change voice options."), 10, QFont::Normal,
                              KitLabel::Ink::secondary, content);
        m_note->setObjectName(QStringLiteral("translation-options-voice-note"));
        m_note->setWordWrap(true);
        column->addWidget(m_note);
    }
    column->addStretch(1);

    // Has to come before the loop below: setWidget turns automatic background filling on for the
    // content, and the loop turns it off again.
    setWidget(content);
    // The popover's surface shows through the scrolling column.
    for (QWidget* clear : {static_cast<QWidget*>(this), viewport(), content}) {
        clear->setAutoFillBackground(false);
    }

    if (m_model) {
        // One handler serves these signals because refresh reads the whole state anew, whichever
        // value changed.
        for (const auto changed :
             {&TranslationModel::stateChanged, &TranslationModel::fileURLChanged, &TranslationModel::speakChanged,
              &TranslationModel::strongNoiseReductionChanged, &TranslationModel::speechSpeedChanged}) {
            connect(m_model, changed, this, &TranslationOptionsView::refresh);
        }
    }
    refresh();
}

QString TranslationOptionsView::speedText(double speed)
{
    // The default locale picks the decimal separator: 1.5 reads "1.5×" in English and "1,5×" in
    // German.
    return QLocale().toString(speed, 'f', 1) + QChar(0x00D7);
}

void TranslationOptionsView::refresh()
{
    if (!m_model) {
        return;
    }
    const TranslationModel& model = *m_model;
    if (m_languages) {
        // Changing languages is offered only while the model has a file, and the divider above
        // goes with the button. While the model is stopping, the button stays visible but
        // disabled.
        const bool file = model.fileURL().has_value();
        m_mediaDivider->setVisible(file);
        m_languages->setVisible(file);
        m_languages->setEnabled(model.state() != TranslationModel::State::stopping);
    }
    if (m_voice) {
        // Voice options are locked while a session is active or paused, and the note that explains
        // it shows for just as long.
        const bool locked = model.isActive() || model.state() == TranslationModel::State::paused;
        m_voice->setEnabled(!locked);
        m_note->setVisible(locked);
        {
            // Without the blocker, setChecked would fire toggled and call setSpeak from inside the
            // update that the model itself set off.
            const QSignalBlocker quiet(m_speak);
            m_speak->setChecked(model.speak());
        }
        m_noise->setCurrentIndex(model.strongNoiseReduction() ? 1 : 0);
        // The speed matters only for spoken translations, so its label and slider disappear when
        // speaking is off.
        m_speedRow->setVisible(model.speak());
        m_speedSlider->setVisible(model.speak());
        {
            const QSignalBlocker quiet(m_speedSlider);
            // Rounds to the nearest tenth: 1.26 gives 12.6 and then 13, where a plain cast would
            // give 12. The slider clamps a speed outside its range, and with its signals blocked
            // the clamped or rounded value is not stored in the model.
            m_speedSlider->setValue(int(std::lround(model.speechSpeed() * 10)));
        }
        m_speed->setText(speedText(model.speechSpeed()));
    }
}

// The weak pointer comes by value, so the coroutine keeps its own copy while it runs and does not
// depend on the view's member.
QCoro::Task<void> TranslationOptionsView::reopenMediaSetup(QPointer<TranslationModel> model)
{
    if (!model) {
        co_return;
    }
    auto reopening = model->reopenMediaSetup();
    // Nothing of the view is used after the wait, since the popover may have closed in the
    // meantime.
    co_await std::move(reopening);
}
