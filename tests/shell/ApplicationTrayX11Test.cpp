#include "ApplicationX11Fixture.h"
#include "support/TrayHost.h"

// Started as a new user would, the program shows its window and its tray item, whose menu holds its
// items in order, and "Quit Quibrel" ends it cleanly.
TEST_F(ApplicationX11, ShowsItsWindowAndTrayItemAndQuitsFromTheTrayMenu)
{
    TrayHost host;
    ASSERT_TRUE(host.isServing());
    QProcess program;
    start(program);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.items().isEmpty(); }, 20000)) << "no tray item registered";
    ASSERT_TRUE(QTest::qWaitFor([] { return windowShown(QStringLiteral("Quibrel")); }, 10000));

    const QList<TrayHost::MenuItem> menu = TrayHost::menu(host.items().first());
    QStringList labels;
    for (const auto& item : menu) {
        labels << (item.separator ? QStringLiteral("-") : item.label);
    }
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Open Quibrel"), QStringLiteral("Show / hide floating bar"),
                           QStringLiteral("-"), QStringLiteral("Check for Updates…"), QStringLiteral("Quit Quibrel")}));
    ASSERT_EQ(menu.size(), 5);
    EXPECT_EQ(menu[4].shortcut, QStringLiteral("Control+Q"));

    ASSERT_TRUE(TrayHost::click(host.items().first(), menu[4].id));
    ASSERT_TRUE(ended(program)) << "the program did not end after Quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Without a tray host the program still starts with its window. A second start hands a sign-in
// callback address, or with no address a request to come back, to it and leaves.
TEST_F(ApplicationX11, StartsWithoutATrayHostAndASecondStartHandsOver)
{
    QProcess program;
    start(program, {}, QProcess::MergedChannels);
    ASSERT_TRUE(QTest::qWaitFor([] { return windowShown(QStringLiteral("Quibrel")); }, 20000));

    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?code=c&state=s")}}) {
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(ended(second)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(second.exitCode(), 0) << arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(program.state(), QProcess::Running);
    // The running instance's sign-in got the address (and, with no sign-in waiting, set it aside).
    QByteArray output;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            output += program.readAll();
            return output.contains("A sign-in callback arrived while no Apple sign-in was waiting");
        },
        5000))
        << output.toStdString();

    program.terminate();
    EXPECT_TRUE(ended(program));
}
