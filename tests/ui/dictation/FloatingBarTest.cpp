#include "DictationViewFixture.h"

#include "support/AwaitTask.h"
#include "support/FakeClipboard.h"
#include "support/FindWidget.h"
#include "support/PixelProbe.h"
#include "ui/dictation/BarChip.h"
#include "ui/dictation/BarSymbolButton.h"
#include "ui/dictation/BarTextButton.h"
#include "ui/dictation/ElidedLabel.h"
#include "ui/dictation/FloatingBar.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Animation.h"
#include "ui/kit/AudioBars.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/PopoverFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The frame the shell gives the bar: collapsed, or by phase.
QSize frameFor(const AppModel& model)
{
    if (model.bar()->barCollapsed()) {
        return {56, 20};
    }
    switch (model.dictation()->phase()) {
    case DictationPhase::preparing:
    case DictationPhase::listening:
        return {292, 44};
    case DictationPhase::processing:
        return {194, 44};
    case DictationPhase::needsPaste:
    case DictationPhase::failed:
        return {360, 44};
    case DictationPhase::idle:
    case DictationPhase::delivered:
        break;
    }
    return {252, 44};
}

// Whether `shown` draws exactly `text`: the same ink as `twin`, a widget of its kind in its font that
// draws `text` with room to spare and puts none of it beyond `shown`'s width.
template <typename W>
bool drawsText(W& shown, W& twin, const QString& text)
{
    twin.setFont(shown.font());
    twin.setText(text);
    twin.resize(shown.width() + 200, shown.height());
    const QImage wide = drawnAlone(twin);
    const QImage beyond = wide.copy(shown.width(), 0, 200, shown.height());
    bool nothingBeyond = true;
    for (int y = 0; y < beyond.height(); ++y) {
        for (int x = 0; x < beyond.width(); ++x) {
            nothingBeyond = nothingBeyond && qAlpha(beyond.pixel(x, y)) == 0;
        }
    }
    return nothingBeyond && drawnAlone(shown) == wide.copy(QRect(QPoint(), shown.size()));
}

class FloatingBarTest : public DictationViewFixture
{
public:
    void TearDown() override { bar.reset(); }

    FloatingBar& showBar()
    {
        bar = std::make_unique<FloatingBar>(model.get());
        // As in its translucent panel: what it leaves out stays see-through.
        bar->setAttribute(Qt::WA_TranslucentBackground);
        bar->quit = [this] { ++quits; };
        fit();
        bar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return *bar;
    }

    // Gives the bar its frame for the model's state, as the shell does, and lets the exchange end.
    void fit()
    {
        clock->advance(FloatingBar::exchangeDuration);
        QCoreApplication::processEvents();
        bar->resize(frameFor(*model));
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* item(const char* name) const
    {
        return bar->findChild<T*>(QString::fromLatin1(name));
    }

    // The items of the row that are shown now, left to right.
    QStringList shownNames() const
    {
        QList<QWidget*> shownItems;
        for (QWidget* child : item("floatingBarControls")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden()) {
                shownItems.append(child);
            }
        }
        std::ranges::sort(shownItems, {}, [](const QWidget* shown) { return shown->x(); });
        QStringList names;
        for (const QWidget* shown : shownItems) {
            names << (shown->objectName().isEmpty() ? QString::fromLatin1(shown->metaObject()->className())
                                                    : shown->objectName());
        }
        return names;
    }

    // Clicks the bar at `point` as the pointer would: on the widget under it.
    void clickAt(const QPoint& point)
    {
        QWidget* target = bar->childAt(point);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(bar.get(), point));
    }

    void clickItem(const char* name)
    {
        auto* control = item(name);
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        QTest::mouseClick(control, Qt::LeftButton);
    }

    void shoot(const QString& name)
    {
        screenshotsInLightAndDark(*bar, *source, name, [](bool dark) { return pageBackground(dark); });
    }

    // The more-options menu as last opened (none before the first opening).
    QMenu* moreOptionsMenu() const { return find<QMenu>(bar.get(), QStringLiteral("floatingBarMenu")); }

    QStringList menuTitles()
    {
        clickItem("moreOptions");
        QStringList titles;
        for (const QAction* action : moreOptionsMenu()->actions()) {
            titles << action->text();
        }
        return titles;
    }

    QAction* menuItem(const QString& title)
    {
        clickItem("moreOptions");
        for (QAction* action : moreOptionsMenu()->actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        return nullptr;
    }

    // How far the exchange has come from the chip (0) to the controls (1), as drawn: the controls'
    // opacity, the chip's being its complement.
    double exchangeProgress() const
    {
        auto* chip = qobject_cast<QGraphicsOpacityEffect*>(item("floatingBarCollapsed")->graphicsEffect());
        auto* controls = qobject_cast<QGraphicsOpacityEffect*>(item("floatingBarControls")->graphicsEffect());
        EXPECT_NE(chip, nullptr);
        EXPECT_NE(controls, nullptr);
        if (chip == nullptr || controls == nullptr) {
            return -1;
        }
        EXPECT_DOUBLE_EQ(chip->opacity(), 1.0 - controls->opacity());
        return controls->opacity();
    }

    std::unique_ptr<FloatingBar> bar;
    int quits = 0;
};

// Between dictations the bar is only the dark chip; a click anywhere in its frame, even in a corner
// far from the chip, opens it.
TEST_F(FloatingBarTest, CollapsedShowsOnlyTheChipWhichAnswersAClickAnywhere)
{
    showBar();
    ASSERT_TRUE(model->bar()->barCollapsed());
    ASSERT_EQ(bar->size(), QSize(56, 20));
    const QImage image = bar->grab().toImage();
    const QColor centre = image.pixelColor(28, 10);
    EXPECT_NEAR(centre.alpha(), 194, 2);
    EXPECT_EQ(centre.red() + centre.green() + centre.blue(), 0);
    EXPECT_EQ(image.pixelColor(28, 5).alpha(), 0) << "above the 6 px capsule";
    EXPECT_EQ(image.pixelColor(4, 10).alpha(), 0) << "left of the 44 px capsule";
    EXPECT_EQ(image.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(item("floatingBarCollapsed")->accessibleName(), QStringLiteral("Show voice controls"));
    EXPECT_TRUE(item("floatingBarControls")->isHidden());
    shoot(QStringLiteral("floating-bar-collapsed"));

    clickAt({3, 3});
    EXPECT_TRUE(model->bar()->floatingBarExpanded());
    EXPECT_FALSE(model->bar()->barCollapsed());
}

// Idle and open: the compact language menu 125 px wide, the prominent "Start dictation" in the dark
// accent even on a light desktop, and the more-options button.
TEST_F(FloatingBarTest, IdleOffersTheLanguageStartAndMoreOptions)
{
    model->bar()->setBarHovered(true);
    showBar();
    EXPECT_EQ(shownNames(), (QStringList{"outputLanguage", "startDictation", "moreOptions"}));
    auto* menu = item<LanguageMenu>("outputLanguage");
    // The compact form gives the kept language its short label.
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Original"));
    EXPECT_EQ(menu->width(), 125);
    EXPECT_EQ(menu->focusPolicy(), Qt::NoFocus);

    auto* start = item<BarSymbolButton>("startDictation");
    EXPECT_EQ(start->size(), QSize(32, 32));
    EXPECT_EQ(start->toolTip(), Qt::convertFromPlainText(QStringLiteral("Start dictation")));
    EXPECT_EQ(start->accessibleName(), QStringLiteral("Start dictation"));
    const QImage image = bar->grab().toImage();
    // Inside the circle, left of the symbol.
    const QPoint probe = start->mapTo(bar.get(), QPoint(4, 16));
    EXPECT_TRUE(pixelNear(image, probe.x(), probe.y(), QColor(0x0A, 0x84, 0xFF), 1));
    EXPECT_EQ(item<BarSymbolButton>("moreOptions")->size(), QSize(26, 32));
    for (const QWidget* control : bar->findChildren<QWidget*>()) {
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->metaObject()->className();
    }
    shoot(QStringLiteral("floating-bar-idle"));

    clickItem("startDictation");
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));
}

// While recording: Cancel, the level bars, the output language and Finish; Finish hands the recording
// on and the bar shows exactly Cancel, the spinner and "Writing…" until the text is back; Cancel
// ends it.
TEST_F(FloatingBarTest, RecordingAndProcessingShowTheirControls)
{
    showBar();
    listen();
    fit();
    EXPECT_EQ(shownNames(), (QStringList{"cancelDictation", "AudioBars", "outputLanguageLabel", "finishDictation"}));
    ElidedLabel twin(12, QFont::Normal, 1000);
    EXPECT_TRUE(drawsText(*item<ElidedLabel>("outputLanguageLabel"), twin, QStringLiteral("Original")));
    record(0.3);
    shoot(QStringLiteral("floating-bar-listening"));
    model->dictation()->resetDictation();

    process();
    fit();
    EXPECT_EQ(shownNames(), (QStringList{"cancelDictation", "ActivitySpinner", "writingLabel"}));
    EXPECT_EQ(item<ElidedLabel>("writingLabel")->accessibleName(), QStringLiteral("Writing…"));
    EXPECT_EQ(item<ElidedLabel>("writingLabel")->width(), 90);
    EXPECT_EQ(bar->findChild<ActivitySpinner*>()->size(), QSize(16, 16));
    shoot(QStringLiteral("floating-bar-processing"));

    clickItem("cancelDictation");
    EXPECT_EQ(model->dictation()->phase(), DictationPhase::idle);
    // The service is told of the cancellation; that ends before the test does.
    EXPECT_TRUE(settle([this] { return clock->pendingSleepers() == 0; }));
}

// A failure: "Dismiss", the issue's title (its message as tooltip) and its action; without an issue
// only "Dismiss", which returns to idle and clears the message.
TEST_F(FloatingBarTest, AFailureShowsDismissTitleAndActionOrDismissAlone)
{
    showBar();
    failWithoutMicrophone();
    fit();
    EXPECT_EQ(shownNames(), (QStringList{"dismissIssue", "floatingInputIssue", "floatingInputRecovery"}));
    EXPECT_EQ(item<BarTextButton>("floatingInputIssue")->text(), QStringLiteral("Allow microphone access"));
    shoot(QStringLiteral("floating-bar-failed"));
    model->dictation()->resetDictation();

    failWithoutIssue();
    fit();
    EXPECT_EQ(shownNames(), QStringList{"dismissIssue"});
    model->setMessage(QStringLiteral("Something to say"));
    clickItem("dismissIssue");
    EXPECT_EQ(model->dictation()->phase(), DictationPhase::idle);
    EXPECT_EQ(model->message(), std::nullopt);
}

// A text that could not be pasted: the row reads "Dismiss", "Check your text field" cut to one line
// with the message as tooltip, and "Copy text", which puts the text on the clipboard.
TEST_F(FloatingBarTest, NeedsPasteOffersToCopyTheText)
{
    showBar();
    dictate(QStringLiteral("Please paste me."), false);
    fit();
    const InputIssue issue = *model->dictation()->inputIssue();
    auto* title = item<BarTextButton>("floatingInputIssue");
    EXPECT_EQ(title->text(), QStringLiteral("Check your text field"));
    EXPECT_EQ(title->toolTip(), Qt::convertFromPlainText(issue.message()));
    BarTextButton twin(BarTextButton::Look::title);
    EXPECT_TRUE(drawsText(*title, twin, title->text())) << "room enough at 360 px";
    auto* action = item<BarTextButton>("floatingInputRecovery");
    EXPECT_EQ(action->text(), QStringLiteral("Copy text"));
    EXPECT_GE(action->height(), 30);
    // The title takes the rest of the row: it ends where the action's padding begins.
    EXPECT_EQ(title->geometry().right() + 1 + FloatingBar::rowSpacing, action->geometry().left());
    const QImage image = bar->grab().toImage();
    const QPoint capsule = action->mapTo(bar.get(), QPoint(3, action->height() / 2));
    EXPECT_TRUE(pixelNear(image, capsule.x(), capsule.y(), QColor(0x0A, 0x84, 0xFF), 1));
    shoot(QStringLiteral("floating-bar-needs-paste"));

    clipboard->setText(QStringLiteral("something else"));
    clickItem("floatingInputRecovery");
    EXPECT_EQ(clipboard->text(), QStringLiteral("Please paste me."));

    // The title opens the details in the main window.
    dictate(QStringLiteral("Again."), false);
    const int shown = windowsShown;
    clickItem("floatingInputIssue");
    EXPECT_EQ(windowsShown, shown + 1);
    EXPECT_TRUE(model->dictation()->showInputFailure());
}

struct LanguageCase
{
    const char* name;
    const char* tag;
    // The label as drawn; none: cut with an ellipsis.
    const char* shown;
};

class FloatingBarLanguage : public FloatingBarTest, public ::testing::WithParamInterface<LanguageCase>
{
};

// The output language's name is plain text, never markup, and a long one is cut within 82 px; the
// tooltip holds the full name.
TEST_P(FloatingBarLanguage, IsShownAsPlainTextWithinItsWidth)
{
    awaitTask(model->preferences()->setOutputLanguage(QString::fromUtf8(GetParam().tag)));
    showBar();
    listen();
    fit();
    auto* label = item<ElidedLabel>("outputLanguageLabel");
    EXPECT_EQ(label->accessibleName(), QString::fromUtf8(GetParam().tag));
    EXPECT_LE(label->width(), 82);
    EXPECT_EQ(label->toolTip(), Qt::convertFromPlainText(QString::fromUtf8(GetParam().tag)));
    ElidedLabel twin(12, QFont::Normal, 1000);
    if (GetParam().shown != nullptr) {
        EXPECT_TRUE(drawsText(*label, twin, QString::fromUtf8(GetParam().shown)));
    } else {
        // A beginning of the name and "…", within the label's width.
        const QString name = QString::fromUtf8(GetParam().tag);
        bool cut = false;
        for (qsizetype kept = 1; kept < name.size() && !cut; ++kept) {
            cut = drawsText(*label, twin, name.left(kept) + QChar(0x2026));
        }
        EXPECT_TRUE(cut);
    }
    shoot(QStringLiteral("floating-bar-language-") + QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Names, FloatingBarLanguage,
                         ::testing::Values(LanguageCase{"markup", "<i>zz</i>", "<i>zz</i>"},
                                           LanguageCase{"long", "x-an-invented-language-of-a-very-long-name", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The more-options menu offers the last result only when there is one; hiding stores the choice and
// quitting calls the quit it was given, once.
TEST_F(FloatingBarTest, MoreOptionsHoldsItsItemsAndEachWorks)
{
    model->bar()->setBarHovered(true);
    showBar();
    EXPECT_EQ(menuTitles(), (QStringList{"Open Quibrel", "Hide floating bar", "Quit Quibrel"}));
    moreOptionsMenu()->hide();

    dictate(QStringLiteral("The last words."));
    model->bar()->setBarHovered(true);
    fit();
    EXPECT_EQ(menuTitles(), (QStringList{"Open Quibrel", "View original & translation", "Copy last output",
                                         "Hide floating bar", "Quit Quibrel"}));
    moreOptionsMenu()->hide();

    const int shown = windowsShown;
    menuItem(QStringLiteral("Open Quibrel"))->trigger();
    EXPECT_EQ(windowsShown, shown + 1);
    menuItem(QStringLiteral("View original & translation"))->trigger();
    EXPECT_EQ(windowsShown, shown + 2);
    EXPECT_TRUE(model->dictation()->showLastResult());
    clipboard->setText(QString());
    menuItem(QStringLiteral("Copy last output"))->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("The last words."));

    menuItem(QStringLiteral("Hide floating bar"))->trigger();
    EXPECT_FALSE(model->bar()->showBar());
    EXPECT_EQ(settings->value(QStringLiteral("showBar")), QVariant(false));

    menuItem(QStringLiteral("Quit Quibrel"))->trigger();
    EXPECT_EQ(quits, 1);
    moreOptionsMenu()->hide();
}

struct ExchangeCase
{
    const char* name;
    bool reduceMotion;
};

class FloatingBarExchange : public FloatingBarTest, public ::testing::WithParamInterface<ExchangeCase>
{
public:
    // Notes the kit's time of each frame from now on.
    void followFrames()
    {
        QObject::connect(&KitEnvironment::current().ticker(), &FrameTicker::frame, bar.get(),
                         [this] { lastFrame = KitEnvironment::current().now(); });
    }

    // How far from the chip to the controls a frame drawn `since` the exchange began shows: eased in
    // and out over 0.16 s, so half-way at 0.08 s; under reduce motion, all the way at once.
    double progressAfter(Clock::Duration since) const
    {
        if (GetParam().reduceMotion) {
            return 1.0;
        }
        const double linear =
            std::chrono::duration<double>(since) / std::chrono::duration<double>(FloatingBar::exchangeDuration);
        return ease(Easing::easeInOut, std::clamp(linear, 0.0, 1.0));
    }

    // What the last frame drew is what it should have at its time, which is at most a frame before
    // `now` since `start`.
    void expectDrawnAsOfLastFrame(Clock::Duration start, Clock::Duration now, bool back)
    {
        if (GetParam().reduceMotion) {
            EXPECT_DOUBLE_EQ(exchangeProgress(), back ? 0.0 : 1.0);
            return;
        }
        ASSERT_TRUE(lastFrame.has_value());
        EXPECT_GT(*lastFrame, start + now - FrameTicker::frameInterval);
        EXPECT_LE(*lastFrame, start + now);
        const double progress = progressAfter(*lastFrame - start);
        EXPECT_DOUBLE_EQ(exchangeProgress(), back ? 1.0 - progress : progress);
    }

    std::optional<Clock::Duration> lastFrame;
};

// Chip and controls cross-fade over 0.16 s, eased in and out, so that at 0.08 s each is half there;
// under reduce motion they swap at once. Both ways. The bar draws the exchange as of each frame.
TEST_P(FloatingBarExchange, CrossFadesOrSwapsAtOnce)
{
    source->setReduceMotion(GetParam().reduceMotion);
    showBar();
    followFrames();
    auto* chip = item("floatingBarCollapsed");
    auto* controls = item("floatingBarControls");
    EXPECT_DOUBLE_EQ(progressAfter(80ms), GetParam().reduceMotion ? 1.0 : 0.5);

    Clock::Duration start = KitEnvironment::current().now();
    model->bar()->setBarHovered(true);
    EXPECT_DOUBLE_EQ(exchangeProgress(), progressAfter(0ms));
    clock->advance(80ms);
    QCoreApplication::processEvents();
    expectDrawnAsOfLastFrame(start, 80ms, false);
    EXPECT_EQ(chip->isVisible(), !GetParam().reduceMotion);
    EXPECT_TRUE(controls->isVisible());
    if (!GetParam().reduceMotion) {
        bar->resize(154, 32);
        takeScreenshot(*bar, QStringLiteral("floating-bar-exchange-halfway"), pageBackground(false));
    }
    clock->advance(80ms);
    QCoreApplication::processEvents();
    expectDrawnAsOfLastFrame(start, 160ms, false);
    // The frame after the end draws the controls alone, and the layer that faded out leaves.
    clock->advance(FrameTicker::frameInterval);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(exchangeProgress(), 1.0);
    EXPECT_FALSE(chip->isVisible());

    // Back: the pointer leaves, the model collapses the bar after its delay.
    model->bar()->setBarHovered(false);
    clock->advance(FloatingBarState::barCollapseDelay);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->bar()->barCollapsed());
    start = KitEnvironment::current().now();
    EXPECT_DOUBLE_EQ(exchangeProgress(), 1.0 - progressAfter(0ms));
    clock->advance(80ms);
    QCoreApplication::processEvents();
    expectDrawnAsOfLastFrame(start, 80ms, true);
    clock->advance(80ms);
    QCoreApplication::processEvents();
    expectDrawnAsOfLastFrame(start, 160ms, true);
    clock->advance(FrameTicker::frameInterval);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(exchangeProgress(), 0.0);
    EXPECT_FALSE(controls->isVisible());
    EXPECT_TRUE(chip->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Motion, FloatingBarExchange,
                         ::testing::Values(ExchangeCase{"animated", false}, ExchangeCase{"reduced", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shape the bar paints, which its host masks the window to: the chip, the glass, both during
// the exchange.
TEST_F(FloatingBarTest, ItsShapeIsTheChipOrTheGlass)
{
    showBar();
    const QRegion chip = bar->shape({56, 20});
    EXPECT_TRUE(chip.contains(QPoint(28, 10)));
    EXPECT_FALSE(chip.contains(QPoint(3, 3)));
    EXPECT_LE(chip.boundingRect().width(), 44);
    EXPECT_LE(chip.boundingRect().height(), 6);

    model->bar()->setBarHovered(true);
    clock->advance(80ms);
    QCoreApplication::processEvents();
    const QRegion both = bar->shape({252, 44});
    EXPECT_TRUE(both.contains(QPoint(20, 22)));
    EXPECT_TRUE(both.contains(QPoint(126, 22)));

    clock->advance(80ms);
    QCoreApplication::processEvents();
    const QRegion glass = bar->shape({252, 44});
    EXPECT_TRUE(glass.contains(QPoint(126, 1)));
    EXPECT_TRUE(glass.contains(QPoint(3, 22)));
    EXPECT_FALSE(glass.contains(QPoint(1, 1))) << "the rounded corner";
    EXPECT_FALSE(glass.contains(QPoint(250, 42)));
}

} // namespace
