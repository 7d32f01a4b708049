/*
 * Maps a settings pane to an ordered list of programs and launches the first one that can be found
 * and started. The launching step is static and needs no object, so other code can pass it a list
 * of its own. The accessibility switch takes another path, through AtspiFocusedElementReader.
 */
#include "platform/linux/XdgDesktopSettings.h"

#include "platform/linux/AtspiFocusedElementReader.h"

#include <QProcess>
#include <QStandardPaths>

XdgDesktopSettings::XdgDesktopSettings(QStringList searchPath) : m_searchPath(std::move(searchPath)) {}

bool XdgDesktopSettings::enableAccessibility()
{
    // An unknown state counts as off; the switch is written only when it is not already known to
    // be on.
    return AtspiFocusedElementReader::accessibilityEnabled().value_or(false) ||
           AtspiFocusedElementReader::setAccessibilityEnabled(true);
}

std::vector<XdgDesktopSettings::Program> XdgDesktopSettings::candidates(Pane pane)
{
    switch (pane) {
    case Pane::accessibility:
        return {{QStringLiteral("gnome-control-center"), {QStringLiteral("universal-access")}},
                {QStringLiteral("systemsettings"), {QStringLiteral("kcm_access")}}};
    case Pane::sound:
        return {{QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
                {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
                {QStringLiteral("pavucontrol"), {}}};
    case Pane::keyboard:
        return {{QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}},
                {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keyboard")}}};
    }
    // Reached only by a value outside the cases above; the empty list makes open() answer false.
    return {};
}

bool XdgDesktopSettings::open(Pane pane)
{
    return startFirstInstalled(candidates(pane), m_searchPath);
}

bool XdgDesktopSettings::startFirstInstalled(const std::vector<Program>& programs, const QStringList& searchPath)
{
    for (const Program& program : programs) {
        const QString path = QStandardPaths::findExecutable(program.name, searchPath);
        // A program that is found but does not start is passed over for the next one. True means a
        // process was launched, not that its pane appeared.
        if (!path.isEmpty() && QProcess::startDetached(path, program.arguments)) {
            return true;
        }
    }
    return false;
}
