/*
 * Checks that the clipboard lease puts the user's own content back after dictated text was written
 * over it, and that a newer copy is left alone. The separate text-fields program makes the user's
 * copies and reads the clipboard back, so the checks see what another X11 client gets. Both tests
 * write through the lease, schedule the restore and then advance a virtual clock, while changes of
 * clipboard owner are awaited in real time.
 */
#include "dictation/PasteboardLease.h"
#include "platform/linux/QtClipboard.h"

#include "support/TextFieldFixture.h"
#include "support/VirtualClock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray pngImage()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Colour and alpha vary with the position and each pixel is partly transparent, so
            // lost alpha would change the bytes. The largest values, 180, 200 and 134, still fit
            // in a channel.
            image.setPixel(x, y, qRgba(x * 30, y * 50, 200, 128 + x));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray formatOf(const QList<QPair<QString, QByteArray>>& formats, const QString& type)
{
    for (const auto& [name, data] : formats) {
        if (name == type) {
            return data;
        }
    }
    // A missing type and an empty payload look the same to the caller.
    return {};
}

// The lease on the session's real clipboard, with another program (the text-fields program) as the
// user's copying application; time of the restore stays virtual.
class X11PasteboardLeaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !fields.start()) {
            GTEST_SKIP() << "needs the test session's X11 display";
        }
        ASSERT_TRUE(fields.copy(userText, png));
        // The clipboard has changed owner once the X server has told this process so.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->changeCount() > 0; }, 5000));
    }

    void restoreNow()
    {
        // Moves time by exactly the delay, then handles pending events so that queued work gets
        // its turn before the caller looks.
        clock->advance(PasteboardLease::restoreDelay);
        QCoreApplication::processEvents();
    }

    const QString userText = QStringLiteral("copied by the user: caf\u00e9 \U0001F600");
    const QByteArray png = pngImage();
    TextFieldFixture fields;
    std::shared_ptr<QtClipboard> clipboard = std::make_shared<QtClipboard>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Built from clipboard and clock, so it has to stay declared after both.
    PasteboardLease lease{clipboard, clock};
};

TEST_F(X11PasteboardLeaseTest, TheUserTextAndImageComeBackByteForByte)
{
    ASSERT_TRUE(lease.write(QStringLiteral("dictated text")));
    auto during = fields.clipboard();
    ASSERT_TRUE(during);
    EXPECT_EQ(formatOf(*during, QStringLiteral("text/plain")), QByteArray("dictated text"));
    EXPECT_TRUE(formatOf(*during, QStringLiteral("image/png")).isEmpty());

    lease.scheduleRestore();
    restoreNow();

    auto after = fields.clipboard();
    ASSERT_TRUE(after);
    EXPECT_EQ(formatOf(*after, QStringLiteral("text/plain")), userText.toUtf8());
    EXPECT_EQ(formatOf(*after, QStringLiteral("image/png")), png);
}

TEST_F(X11PasteboardLeaseTest, ACopyMadeBeforeTheRestoreSurvivesIt)
{
    ASSERT_TRUE(lease.write(QStringLiteral("dictated text")));
    lease.scheduleRestore();
    // Taken after the lease's own write, so the wait below needs a further change before time
    // moves on.
    const quint64 written = clipboard->changeCount();
    ASSERT_TRUE(fields.copy(QStringLiteral("copied again"), QByteArray()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->changeCount() > written; }, 5000));

    restoreNow();

    auto after = fields.clipboard();
    ASSERT_TRUE(after);
    EXPECT_EQ(formatOf(*after, QStringLiteral("text/plain")), QByteArray("copied again"));
}

} // namespace
