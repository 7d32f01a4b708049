// libvlc is opened by the program only when its first media engine is made; this test program links
// none of it, so what /proc/self/maps shows is what VlcLibrary opened.
#include "platform/linux/VlcLibrary.h"

#include "support/LogCapture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace {

bool vlcMapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// libvlc and the libraries only it brings.
constexpr std::array vlcLibraries{"libvlc.so", "libvlccore.so", "libidn.so"};

TEST(VlcLibrary, OpensLibvlcOnlyWhenFirstAskedAndOnceForEveryThread)
{
    if (VlcLibrary::isLoaded()) {
        GTEST_SKIP() << "an earlier test of this process opened libvlc";
    }
    for (const char* library : vlcLibraries) {
        EXPECT_FALSE(vlcMapped(library)) << library << " is mapped before anything asked for it";
    }

    // Threads asking at once all get the one table, with every function in it.
    std::vector<const VlcLibrary::Functions*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = &VlcLibrary::functions(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto* functions : seen) {
        EXPECT_EQ(functions, seen.front());
    }
#define QUIBREL_EXPECT_VLC_RESOLVED(name) EXPECT_NE(seen.front()->name, nullptr) << #name;
    QUIBREL_VLC_FUNCTIONS(QUIBREL_EXPECT_VLC_RESOLVED)
#undef QUIBREL_EXPECT_VLC_RESOLVED
    EXPECT_TRUE(VlcLibrary::isLoaded());
    for (const char* library : vlcLibraries) {
        EXPECT_TRUE(vlcMapped(library)) << library;
    }
}

TEST(VlcLibrary, ALibvlcThatCannotBeOpenedIsUnavailableWithOneWarningNamingIt)
{
    const LogCapture log;
    try {
        VlcLibrary::open("libquibrel-no-vlc.so.5");
        FAIL() << "a library that is not installed was opened";
    } catch (const VlcLibrary::Unavailable& error) {
        EXPECT_NE(std::string(error.what()).find("libquibrel-no-vlc.so.5"), std::string::npos) << error.what();
    }
    const QStringList warnings = log.messages(QStringLiteral("app.quibrel.platform.vlc"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("libquibrel-no-vlc.so.5"))) << warnings.front().toStdString();
    EXPECT_EQ(log.entries().back().type, QtWarningMsg);
}

} // namespace
