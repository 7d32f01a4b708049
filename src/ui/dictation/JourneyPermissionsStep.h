#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class LinkButton;
class PermissionCard;
class PopoverFrame;

// The permissions step of the voice-input guide: the Accessibility card, the microphone card and a
// help link whose popover tells what to do when a permission seems on but voice input still does
// not work. The cards follow the model's permission flags, which the guide refreshes while shown.
// Whether the help is shown is the guide's state: the link asks for a toggle, and the popover
// reports when it went away by itself (a click elsewhere, Escape).
class JourneyPermissionsStep : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyPermissionsStep(AppModel* model, QWidget* parent = nullptr);
    ~JourneyPermissionsStep() override;

    void setHelpShown(bool shown);

    static constexpr int spacing = 12;
    static constexpr int helpWidth = 300;
    static constexpr int helpPadding = 18;

signals:
    void helpToggled();
    void helpDismissed();

private:
    // Turns on the desktop's accessibility switch and opens its accessibility settings (or, with no
    // settings program, says where to look); the permission refresh picks up the result.
    static void requestAccessibilityPermission(AppModel& model);
    // Reads the microphone permission again and, where it is missing, opens the sound settings. The
    // request runs on; nothing waits for it.
    static void requestMicrophone(AppModel& model);
    void refresh();

    QPointer<AppModel> m_model;
    PermissionCard* m_accessibility;
    PermissionCard* m_microphone;
    LinkButton* m_help;
    QPointer<PopoverFrame> m_popover;
};
