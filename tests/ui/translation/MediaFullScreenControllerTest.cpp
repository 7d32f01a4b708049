// The full-screen media window and its controller, driven through the model's hook as the shell
// installs it: the window opens centred at 1000 × 700 and fills the screen, takes the video, and
// every road out of it (Escape, the close button, the window manager, a failure to enter full
// screen, the workspace's return button) ends with the window gone, the flag false, the video back
// in the workspace and close run once. The X11 test asks a real window manager to leave full screen.
#include "ui/translation/MediaFullScreenController.h"

#include "support/FindWidget.h"
#include "support/ServeUntil.h"
#include "support/WidgetScreenshot.h"
#include "support/XTestDisplay.h"
#include "ui/kit/FeatureControl.h"
#include "ui/translation/CaptionText.h"
#include "ui/translation/FullScreenMediaView.h"
#include "ui/translation/MediaTransport.h"
#include "ui/translation/MediaViewFixture.h"
#include "ui/translation/MediaWorkspace.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/VideoCaptionOverlay.h"
#include "ui/translation/VideoView.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

// Whether the window manager has put `window` in full screen: its _NET_WM_STATE holds the state.
bool netFullScreen(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
        return false;
    }
    bool found = false;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        found = found || atoms[i] == fullScreen;
    }
    XFree(data);
    return found;
}

class MediaFullScreenTest : public MediaViewFixture
{
protected:
    MediaFullScreenTest()
    {
        QObject::connect(model->presentation(), &TranslationPresentation::fullScreenUpdated, model.get(),
                         [this] { controller.update(model.get()); });
    }

    // A file is open and the workspace shows its video.
    void showWorkspace(const QString& name = QStringLiteral("clip.mp4"))
    {
        openMedia(name, 60, true);
        workspace = std::make_unique<MediaWorkspace>(model.get());
        workspace->resize(1100, 700);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        ASSERT_EQ(video()->parentWidget(), workspaceHost());
    }

    static VideoView* video() { return videoView(); }
    // The full-screen window while it is open, found by its name among the windows on screen.
    static QWidget* fullScreenWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("full-screen-window") && top->isVisible()) {
                return top;
            }
        }
        return nullptr;
    }
    static FullScreenMediaView* view()
    {
        return fullScreenWindow() ? fullScreenWindow()->findChild<FullScreenMediaView*>() : nullptr;
    }
    // The workspace's video host, found by its name.
    QWidget* workspaceHost() const { return find(workspace.get(), QStringLiteral("video-host-workspace")); }
    // The full-screen window's video host, found by its name.
    static QWidget* fullScreenHost() { return find(view(), QStringLiteral("video-host-full-screen")); }

    // The window is gone, the flag false, the video back in the workspace, and close ran once.
    void expectEnded(const QPointer<QWidget>& window, const QSignalSpy& closes)
    {
        EXPECT_EQ(fullScreenWindow(), nullptr);
        EXPECT_FALSE(model->presentation()->fullScreenPresented());
        EXPECT_EQ(video()->parentWidget(), workspaceHost());
        EXPECT_TRUE(video()->isVisible());
        EXPECT_EQ(closes.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }

    MediaFullScreenController controller;
    std::unique_ptr<MediaWorkspace> workspace;
};

TEST_F(MediaFullScreenTest, OpensCentredThenFillsTheScreenWithTheVideoAndAnExitBar)
{
    showWorkspace(QStringLiteral("clip[*].mp4"));
    model->presentation()->setFullScreen(true);

    QWidget* window = fullScreenWindow();
    ASSERT_NE(window, nullptr);
    QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    QRect opened(0, 0, 1000, 700);
    opened.moveCenter(screen->availableGeometry().center());
    EXPECT_EQ(window->normalGeometry(), opened);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    ASSERT_TRUE(serveUntil([&] { return window->geometry() == screen->geometry(); }));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("clip[*].mp4"));

    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(video()->parentWidget(), fullScreenHost());
    EXPECT_TRUE(workspace->findChild<QWidget*>(QStringLiteral("media-return-video"))->isVisible());
    auto* exit = window->findChild<FeatureControl*>(QStringLiteral("media-full-screen"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->accessibleName(), QStringLiteral("Exit full screen"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("media-mini-player")), nullptr);
    QWidget* panel = find(view(), QStringLiteral("full-screen-transport-panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->width(), FullScreenMediaView::panelMaximumWidth);

    // A second update with the flag on keeps the same window.
    controller.update(model.get());
    EXPECT_EQ(fullScreenWindow(), window);

    const QImage shot = takeScreenshot(*window, QStringLiteral("media-full-screen"), Qt::black);
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::black));
}

TEST_F(MediaFullScreenTest, WithoutAFileTheWindowIsTitledQuibrel)
{
    showWorkspace();
    host().setFileURL(std::nullopt);
    model->presentation()->setFullScreen(true);
    ASSERT_NE(fullScreenWindow(), nullptr);
    EXPECT_EQ(fullScreenWindow()->windowHandle()->title(), QStringLiteral("Quibrel"));
}

enum class Ending
{
    escape,
    closeButton,
    windowManager,
    exitControl,
    returnButton,
};

class MediaFullScreenEndingTest : public MediaFullScreenTest, public testing::WithParamInterface<Ending>
{
};

TEST_P(MediaFullScreenEndingTest, EndsWithTheWindowGoneAndTheVideoBackInTheWorkspace)
{
    showWorkspace();
    model->presentation()->setFullScreen(true);
    const QPointer<QWidget> window = fullScreenWindow();
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QSignalSpy closes(&controller, &MediaFullScreenController::closed);
    QSignalSpy flags(model->presentation(), &TranslationPresentation::fullScreenUpdated);

    switch (GetParam()) {
    case Ending::escape:
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == window.data(); }));
        QTest::keyClick(view(), Qt::Key_Escape);
        break;
    case Ending::closeButton:
        window->close();
        break;
    case Ending::windowManager:
        // The window system reports the window out of full screen.
        window->windowHandle()->showNormal();
        ASSERT_TRUE(serveUntil([] { return fullScreenWindow() == nullptr; }));
        break;
    case Ending::exitControl:
        window->findChild<FeatureControl*>(QStringLiteral("media-full-screen"))->click();
        break;
    case Ending::returnButton:
        QTest::mouseClick(workspace->findChild<QAbstractButton*>(QStringLiteral("media-return-video")), Qt::LeftButton);
        break;
    }

    expectEnded(window, closes);
    EXPECT_EQ(flags.count(), 1);
    EXPECT_TRUE(workspaceHost()->isVisible());
    // Another update with the flag off finds no window and does nothing.
    controller.update(model.get());
    EXPECT_EQ(closes.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, MediaFullScreenEndingTest,
                         testing::Values(Ending::escape, Ending::closeButton, Ending::windowManager,
                                         Ending::exitControl, Ending::returnButton));

TEST_F(MediaFullScreenTest, FullScreenTakesTheVideoFromTheMiniPlayerAndLeavingGivesItToTheWorkspace)
{
    showWorkspace();
    NativeMediaPlayer mini(model.get(), NativeMediaPlayer::Surface::miniPlayer);
    model->presentation()->toggleOverlay();
    ASSERT_EQ(video()->parentWidget(), &mini);

    model->presentation()->setFullScreen(true);
    EXPECT_FALSE(model->presentation()->overlayVisible());
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(video()->parentWidget(), fullScreenHost());

    QSignalSpy closes(&controller, &MediaFullScreenController::closed);
    const QPointer<QWidget> window = fullScreenWindow();
    model->presentation()->setFullScreen(false);
    expectEnded(window, closes);
}

TEST_F(MediaFullScreenTest, TheCaptionOverlayLetsClicksThroughToTheVideo)
{
    showWorkspace();
    TranslationSessionHost(model.get())
        .setLines({TranslationLine{.id = QStringLiteral("a"),
                                   .start = 0,
                                   .end = 5000,
                                   .original = QStringLiteral("Hello there"),
                                   .translated = QStringLiteral("Hallo"),
                                   .language = QStringLiteral("en"),
                                   .final = true}});
    host().setPosition(1);
    model->presentation()->setFullScreen(true);
    FullScreenMediaView* content = view();
    ASSERT_NE(content, nullptr);
    auto* caption = find<VideoCaptionOverlay>(content, QStringLiteral("full-screen-caption"));
    ASSERT_NE(caption, nullptr);
    // It shows the line at the position: a screen reader reads its texts.
    EXPECT_EQ(caption->accessibleName(),
              CaptionText::shownTexts(model->lines().at(0),
                                      model->presentation()->displaySettings(TranslationMode::media).content)
                  .texts()
                  .join(QLatin1Char('\n')));
    EXPECT_FALSE(caption->accessibleName().isEmpty());
    EXPECT_TRUE(caption->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint low(content->width() / 2, content->height() - FullScreenMediaView::captionBottom - 60);
    EXPECT_EQ(content->childAt(low), video());

    // The window keeps the dark scheme on a light desktop: the same white caption on black.
    const LightAndDark shots =
        screenshotsInLightAndDark(*fullScreenWindow(), *source, QStringLiteral("media-full-screen-caption"),
                                  [](bool) { return QColor(Qt::black); });
    EXPECT_EQ(shots.light, shots.dark);
}

// Under Xvfb with openbox: the window really goes full screen, and the window manager taking it out
// of full screen (as a pager or a key binding would, through _NET_WM_STATE) closes it.
TEST_F(MediaFullScreenTest, TheWindowManagerLeavingFullScreenClosesTheWindowX11)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs the test session's X11 display";
    }
    showWorkspace();
    model->presentation()->setFullScreen(true);
    const QPointer<QWidget> window = fullScreenWindow();
    ASSERT_FALSE(window.isNull());
    QScreen* screen = window->screen();
    Display* display = openXTestDisplay();
    ASSERT_NE(display, nullptr);
    const auto id = Window(window->winId());
    const bool entered =
        serveUntil([&] { return window && window->geometry() == screen->geometry() && netFullScreen(display, id); });
    if (!entered) {
        XCloseDisplay(display);
    }
    ASSERT_TRUE(entered);
    ASSERT_EQ(fullScreenWindow(), window.data());
    QSignalSpy closes(&controller, &MediaFullScreenController::closed);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0; // remove
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);

    const bool closed = serveUntil([] { return fullScreenWindow() == nullptr; });
    XCloseDisplay(display);
    ASSERT_TRUE(closed);
    expectEnded(window, closes);
}

} // namespace
