// libatspi is opened by the focused-element reader when it first reads the accessibility tree; this
// test program links none of it, so what /proc/self/maps shows is what the reader opened.
#include "platform/linux/AtspiFocusedElementReader.h"

#include <QFile>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

bool atspiReaderTestMapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// It reads the active window from the X server, so it takes turns with the tests that open and close
// windows there.
TEST(AtspiFocusedElementReaderX11, OpensLibatspiWithTheFirstReadOfTheTreeNotBefore)
{
    if (atspiReaderTestMapped("libatspi.so")) {
        GTEST_SKIP() << "an earlier test of this process opened libatspi";
    }
    AtspiFocusedElementReader reader;
    // Trust and the active window come from the X server and the session bus.
    reader.isTrusted();
    reader.activeApplication();
    EXPECT_FALSE(atspiReaderTestMapped("libatspi.so"));

    // This process shows no accessible window: nothing is focused, but the tree was read.
    EXPECT_FALSE(reader.focusedElement(FocusedElementReader::Application{getpid(), 0, 0}));
    EXPECT_TRUE(atspiReaderTestMapped("libatspi.so"));
}

} // namespace
