#pragma once

#include "dictation/ShortcutChoice.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class FnShortcutHelp;
class KitLabel;
class QComboBox;
class SymbolLabel;

// The shortcut step of the voice-input guide: the pop-up of the three shortcuts, whether the chosen
// one was detected (holding it on this step starts no recording, the model only notes it), and for
// the Fn key the help card. A keyboard that does not report Fn to this session has that row off:
// choosing it would leave input without a shortcut and the guide back on the permissions.
class JourneyShortcutStep : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyShortcutStep(AppModel* model, QWidget* parent = nullptr);

    static constexpr int spacing = 18;

private:
    void refresh();
    void refreshRows();

    QPointer<AppModel> m_model;
    QComboBox* m_picker;
    SymbolLabel* m_status;
    KitLabel* m_note;
    FnShortcutHelp* m_fnHelp;
};
