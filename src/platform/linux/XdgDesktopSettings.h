#pragma once

#include "platform/DesktopSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

// The settings programs of the common Linux desktops: GNOME's control centre, KDE's system settings
// and, for sound, PulseAudio's volume control, the first of them that is installed. Each is started
// detached with a fixed argument list, never through a shell. The accessibility switch is the
// session's org.a11y.Status IsEnabled, as the desktops' own accessibility settings set it.
class XdgDesktopSettings final : public DesktopSettings
{
public:
    // A settings program and the arguments that open the pane.
    struct Program
    {
        QString name;
        QStringList arguments;
    };

    // `searchPath`: the folders searched for the programs; empty means the PATH.
    explicit XdgDesktopSettings(QStringList searchPath = {});

    bool enableAccessibility() override;
    bool open(Pane pane) override;

    // The programs tried for a pane, in order.
    static std::vector<Program> candidates(Pane pane);
    // Starts the first of `programs` found in `searchPath` (empty: the PATH); false when none started.
    static bool startFirstInstalled(const std::vector<Program>& programs, const QStringList& searchPath = {});

private:
    QStringList m_searchPath;
};
