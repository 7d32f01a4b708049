#include "support/KitFixture.h"
#include "support/XTestPointer.h"

#include "ui/dictation/FirstClickHostingView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A host in a frameless tool window of its own on the test session's display, driven by a pointer
// through XTest; a button inside stands for the hosted controls.
class FirstClickHostingViewX11 : public KitFixture
{
public:
    void SetUp() override
    {
        if (!pointer.isOpen()) {
            GTEST_SKIP() << "no X11 display";
        }
        auto* root = new QWidget();
        button = new QPushButton(QStringLiteral("Go"), root);
        button->setGeometry(2, 2, 20, 16);
        host = std::make_unique<FirstClickHostingView>(root);
        host->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
        host->setGeometry(200, 200, 56, 20);
        reports = std::make_unique<QSignalSpy>(host.get(), &FirstClickHostingView::hoverChanged);
        pointer.moveTo({10, 10});
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_TRUE(onServerAt(QSize(56, 20)));
        reports->clear();
    }

    // Waits for the next report; none when none comes.
    std::optional<bool> nextReport()
    {
        if (reports->isEmpty() && !reports->wait(2000)) {
            return std::nullopt;
        }
        return reports->takeFirst().at(0).toBool();
    }

    // Waits until the server has the window at `size` and the window manager has handled what came
    // before (where it places the window); the pointer meets it there.
    bool onServerAt(const QSize& size)
    {
        const auto sized = [&] {
            const auto now = pointer.windowGeometry(host->winId());
            return now && now->size() == size;
        };
        if (!QTest::qWaitFor(sized) || !pointer.waitForWindowManager()) {
            return false;
        }
        const auto now = pointer.windowGeometry(host->winId());
        if (!now || now->size() != size) {
            return false;
        }
        placed = now->topLeft();
        return true;
    }

    QPoint global(int x, int y) const { return placed + QPoint(x, y); }

    QPoint placed;

    XTestPointer pointer;
    QPushButton* button = nullptr;
    std::unique_ptr<FirstClickHostingView> host;
    std::unique_ptr<QSignalSpy> reports;
};

// Entering reports true and leaving false; after the view grows from 56 × 20 to 360 × 44 the new
// area is tracked too.
TEST_F(FirstClickHostingViewX11, ReportsEnteringAndLeavingOverItsWholeArea)
{
    pointer.moveTo(global(40, 10));
    EXPECT_EQ(nextReport(), true);
    pointer.moveTo(global(40, 60));
    EXPECT_EQ(nextReport(), false);

    host->resize(360, 44);
    ASSERT_TRUE(onServerAt(QSize(360, 44)));
    reports->clear();
    pointer.moveTo(global(300, 30));
    EXPECT_EQ(nextReport(), true);
    pointer.moveTo(global(300, 80));
    EXPECT_EQ(nextReport(), false);
}

// Every press in the tree reports true again, also over a control that takes the click; a press
// dragged out reports false before the button is let go.
TEST_F(FirstClickHostingViewX11, APressReportsTrueAndADragOutReportsFalseBeforeTheRelease)
{
    QSignalSpy clicks(button, &QPushButton::clicked);
    pointer.moveTo(global(10, 10));
    EXPECT_EQ(nextReport(), true);
    pointer.press();
    EXPECT_EQ(nextReport(), true);
    pointer.release();
    ASSERT_TRUE(clicks.wait(2000) || clicks.size() == 1);
    EXPECT_EQ(clicks.size(), 1) << "the first click reaches the control";

    pointer.moveTo(global(40, 10));
    pointer.press();
    EXPECT_EQ(nextReport(), true);
    pointer.moveTo(global(40, 120));
    EXPECT_EQ(nextReport(), false) << "while the button is still down";
    pointer.release();
    // The server delivers the events of the release before those of the move after it.
    pointer.moveTo(global(40, 10));
    EXPECT_EQ(nextReport(), true) << "the leave at the release repeats nothing";
}

// Where the desktop cannot see through a window, the window is cut to the shape on every resize;
// with no shape, or where a compositor shows the transparent parts through, it keeps its whole
// rectangle.
TEST_F(FirstClickHostingViewX11, CutsItsWindowToTheShapeOnlyWhereTheDesktopCannotSeeThrough)
{
    bool seeThrough = false;
    host->setSeeThrough([&seeThrough] { return seeThrough; });
    EXPECT_TRUE(host->mask().isEmpty()) << "no shape: the whole window";
    host->setShape([](const QSize& size) { return QRegion(QRect(QPoint(4, 4), size - QSize(8, 8))); });
    EXPECT_EQ(host->mask(), QRegion(QRect(4, 4, 48, 12)));
    host->resize(100, 40);
    EXPECT_EQ(host->mask(), QRegion(QRect(4, 4, 92, 32)));
    seeThrough = true;
    host->refreshShape();
    EXPECT_TRUE(host->mask().isEmpty()) << "seen through: the whole window answers";
}

// Seen through, the transparent corner outside the shape answers the pointer as the middle does.
TEST_F(FirstClickHostingViewX11, SeenThroughItsCornerOutsideTheShapeReportsThePointer)
{
    host->setSeeThrough([] { return true; });
    host->setShape([](const QSize& size) { return QRegion(QRect(QPoint(6, 7), size - QSize(12, 14))); });
    pointer.moveTo(global(1, 1));
    EXPECT_EQ(nextReport(), true);
    pointer.press();
    EXPECT_EQ(nextReport(), true) << "the press in the corner reaches the view";
    pointer.release();
    pointer.moveTo(global(40, 60));
    EXPECT_EQ(nextReport(), false);
}

} // namespace
