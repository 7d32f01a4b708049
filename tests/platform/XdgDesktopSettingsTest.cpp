/*
 * Checks which settings program is started for a pane, and that accessibility can be switched on
 * for the session. For the first part, shell scripts named like the real programs are put into a
 * temporary folder that is handed to XdgDesktopSettings. A script that is started writes its name
 * and arguments to a file, which the test waits for and compares. The second part works on the
 * session's real accessibility switch and puts it back afterwards.
 */
#include "platform/linux/XdgDesktopSettings.h"
#include "platform/linux/AtspiFocusedElementReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct InstalledPrograms
{
    const char* name;
    DesktopSettings::Pane pane;
    // The order says nothing about preference: "gnomeFirst" lists gnome-control-center last and
    // still expects it to be started.
    QStringList installed;
    // "program arguments" of the one started; empty when none may be.
    QString started;
};

class XdgDesktopSettingsTest : public ::testing::TestWithParam<InstalledPrograms>
{
protected:
    // A stand-in settings program that writes how it was started into "started" beside it.
    void install(const QString& name)
    {
        QFile program(folder.filePath(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // Written under another name and then moved: within one folder that is a rename, so a
        // reader finds either no file or the whole line.
        program.write("#!/bin/sh\nprintf '%s' \"$(basename \"$0\") $*\" > \"$(dirname \"$0\")/started.tmp\"\n"
                      "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
        // Closing writes out what is still buffered, so the script is complete before anything
        // starts it.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString started() const
    {
        QFile file(folder.filePath(QStringLiteral("started")));
        // No file yet means nothing has been started, or the script has not finished writing; the
        // test polls until this changes.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // A script started without arguments writes "pavucontrol " with a space at the end, which
        // trimmed() takes off.
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    QTemporaryDir folder;
};

TEST_P(XdgDesktopSettingsTest, StartsTheFirstInstalledSettingsProgramOnThePane)
{
    for (const QString& program : GetParam().installed) {
        install(program);
    }
    XdgDesktopSettings settings({folder.path()});

    const bool opened = settings.open(GetParam().pane);

    if (GetParam().started.isEmpty()) {
        // open() answers whether it started a program: none is.
        EXPECT_FALSE(opened);
        EXPECT_EQ(started(), QString());
    } else {
        EXPECT_TRUE(opened);
        // open() does not wait for the program to finish, so its file may appear later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !started().isEmpty(); }, 5000));
        EXPECT_EQ(started(), GetParam().started);
    }
}

using Pane = DesktopSettings::Pane;

// Together the rows fix the order: gnome-control-center, then systemsettings, then pavucontrol,
// which serves only the sound pane. The pane's argument differs by program: sound is "sound" for
// the first and "kcm_pulseaudio" for the second.
INSTANTIATE_TEST_SUITE_P(
    Desktops, XdgDesktopSettingsTest,
    ::testing::Values(
        InstalledPrograms{"gnomeFirst",
                          Pane::sound,
                          {"pavucontrol", "systemsettings", "gnome-control-center"},
                          "gnome-control-center sound"},
        InstalledPrograms{"kdeSound", Pane::sound, {"pavucontrol", "systemsettings"}, "systemsettings kcm_pulseaudio"},
        InstalledPrograms{"volumeControl", Pane::sound, {"pavucontrol"}, "pavucontrol"},
        InstalledPrograms{"noSoundSettings", Pane::sound, {}, ""},
        InstalledPrograms{"gnomeAccessibility",
                          Pane::accessibility,
                          {"gnome-control-center", "pavucontrol"},
                          "gnome-control-center universal-access"},
        InstalledPrograms{"kdeAccessibility", Pane::accessibility, {"systemsettings"}, "systemsettings kcm_access"},
        // The volume control has no accessibility settings.
        InstalledPrograms{"noAccessibilitySettings", Pane::accessibility, {"pavucontrol"}, ""},
        InstalledPrograms{"gnomeKeyboard",
                          Pane::keyboard,
                          {"systemsettings", "gnome-control-center"},
                          "gnome-control-center keyboard"},
        InstalledPrograms{"kdeKeyboard", Pane::keyboard, {"systemsettings"}, "systemsettings kcm_keyboard"},
        // Nor keyboard settings.
        InstalledPrograms{"noKeyboardSettings", Pane::keyboard, {"pavucontrol"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// On the test session's accessibility bus, whose switch other X11 tests also use.
TEST(X11DesktopSettings, EnablingAccessibilityTurnsTheSessionSwitchOn)
{
    // Kept for the end of the test. Without a value there is no bus to ask, and the assertion
    // below also guards the later dereference.
    const std::optional<bool> before = AtspiFocusedElementReader::accessibilityEnabled();
    ASSERT_TRUE(before.has_value()) << "no accessibility bus in this session";
    // Switched off first, so that enabling it is a real change even where it was on.
    ASSERT_TRUE(AtspiFocusedElementReader::setAccessibilityEnabled(false));

    XdgDesktopSettings settings;
    EXPECT_TRUE(settings.enableAccessibility());
    EXPECT_EQ(AtspiFocusedElementReader::accessibilityEnabled(), true);
    // Already on: nothing to change, still a success.
    EXPECT_TRUE(settings.enableAccessibility());

    // The checks since the switch went off are EXPECTs, which do not end the test, so a failed one
    // does not keep this line from running.
    AtspiFocusedElementReader::setAccessibilityEnabled(*before);
}

} // namespace
