#pragma once

#include "core/TranslationMode.h"

#include <QPointer>
#include <QScrollArea>
#include <qcoro/qcorotask.h>

class ActionButton;
class KitLabel;
class PopoverFrame;
class QComboBox;
class QSlider;
class SwitchToggle;
class TranslationModel;

// The options of one translation mode, the content of a popover: which mode they belong to, the
// mode's display settings, the voice options of the two microphone modes and, for an open media
// file, the way back to the media setup. Every option is the model's; each change goes through the
// model's setter, which saves the account's preferences. Options a running session cannot take are
// locked rather than refused.
class TranslationOptionsView : public QScrollArea
{
    Q_OBJECT
public:
    TranslationOptionsView(TranslationModel* model, TranslationMode mode, QWidget* parent = nullptr);

    // A voice speed with one fraction digit in the current locale, then "×": 1.5 reads "1.5×".
    static QString speedText(double speed);

    static constexpr QSize frame{360, 540};
    static constexpr int spacing = 20;
    static constexpr int padding = 22;
    static constexpr int voiceSpacing = 14;
    // The speed slider moves in tenths.
    static constexpr int slowestSpeed = 5;
    static constexpr int fastestSpeed = 20;

private:
    void refresh();
    // Stops the media session and brings back its setup; nothing waits for it.
    static QCoro::Task<void> reopenMediaSetup(QPointer<TranslationModel> model);

    QPointer<TranslationModel> m_model;
    TranslationMode m_mode;
    QWidget* m_mediaDivider = nullptr;
    ActionButton* m_languages = nullptr;
    QWidget* m_voiceDivider = nullptr;
    QWidget* m_voice = nullptr;
    SwitchToggle* m_speak = nullptr;
    QComboBox* m_noise = nullptr;
    QWidget* m_speedRow = nullptr;
    KitLabel* m_speed = nullptr;
    QSlider* m_speedSlider = nullptr;
    KitLabel* m_note = nullptr;
};
