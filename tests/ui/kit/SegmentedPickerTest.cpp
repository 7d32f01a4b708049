/*
 * Drives the segmented picker and the round feature control through real widgets and checks both
 * their geometry and the pixels they draw. The fixture supplies a settable appearance source, a
 * clock the tests move by hand and the environment whose ticker runs animations. Expected colours
 * are built by laying translucent palette fills over the page background, as the screenshots do.
 * Time passes for an animation only when a test advances the clock, so a halfway frame can be
 * examined.
 */
#include "support/KitFixture.h"
#include "support/PickerSegments.h"
#include "support/PixelProbe.h"

#include "support/WidgetScreenshot.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/Symbols.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class SegmentedPickerTest : public KitFixture
{
protected:
    // Uses the value as an index into the texts; QStringList::value gives an empty string for an
    // index out of range instead of failing.
    static MacSegmentedPicker::Label names()
    {
        return [](const QVariant& value) {
            static const QStringList texts{QStringLiteral("Transcript"), QStringLiteral("Translation"),
                                           QStringLiteral("Both side by side")};
            return texts.value(value.toInt());
        };
    }

    // Whether the segments are shown one under the other rather than side by side.
    static bool stacked(const MacSegmentedPicker& picker)
    {
        // Comparing the first two segments is enough to tell the layouts apart; a picker with a
        // single segment counts as not stacked.
        const auto& segments = segmentsOf(picker);
        return segments.size() > 1 && segments[0]->y() != segments[1]->y();
    }
    // The width the picker asks for: all its segments side by side.
    static int sideBySideWidth(const MacSegmentedPicker& picker) { return picker.sizeHint().width(); }

    QColor track(bool dark) const
    {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        // The field fill is laid over the page because a screenshot shows the blend of the two,
        // not the raw palette colour.
        return over(Palette::fieldFill(a), Palette::pageBackground(a));
    }
};

TEST_F(SegmentedPickerTest, SideBySideGeometryFillsAndRadii)
{
    MacSegmentedPicker picker(QStringLiteral("Content"), {0, 1, 2}, names(), 1);
    picker.setObjectName(QStringLiteral("contentPicker"));
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Content"));
    // The 60 extra pixels make the segments share out spare width; the last one must still end 3
    // pixels short of the picker's edge.
    picker.resize(sideBySideWidth(picker) + 60, picker.heightForWidth(sideBySideWidth(picker) + 60));
    picker.show();
    ASSERT_FALSE(stacked(picker));
    // 34 for a segment plus a 3-pixel margin above and below.
    EXPECT_EQ(picker.height(), 40);
    const auto& segments = segmentsOf(picker);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0]->geometry().topLeft(), QPoint(3, 3));
    EXPECT_EQ(segments[0]->height(), 34);
    // QRect::right() is the last column inside, so the next segment begins after 1 more pixel plus
    // the gap of 3.
    EXPECT_EQ(segments[1]->x(), segments[0]->geometry().right() + 1 + 3);
    EXPECT_EQ(segments[2]->geometry().right(), picker.width() - 1 - 3);
    EXPECT_FALSE(segments[0]->isChecked());
    EXPECT_TRUE(segments[1]->isChecked());

    const LightAndDark shots = screenshotsInLightAndDark(picker, *source, "picker", pageBackground);
    for (const bool dark : {false, true}) {
        const Appearance a = dark ? Appearance::dark : Appearance::light;
        const QImage& image = dark ? shots.dark : shots.light;
        const QRect selected = segments[1]->geometry();
        // The selected segment is filled with surface, radius 9, on the track of radius 12.
        EXPECT_TRUE(pixelNear(image, selected.left() + 4, selected.center().y(), Palette::surface(a), 1));
        // With radius 9, the corner pixel's centre lies about 12 from the arc's centre and shows
        // the track, while the pixel 3 in and 3 down lies about 7.8 from it and is filled.
        EXPECT_TRUE(pixelNear(image, selected.left(), selected.top(), track(dark), 3));
        EXPECT_TRUE(pixelNear(image, selected.left() + 3, selected.top() + 3, Palette::surface(a), 3));
        // Unselected segments are clear.
        EXPECT_TRUE(pixelNear(image, segments[0]->x() + 4, segments[0]->geometry().center().y(), track(dark), 1));
        // The same sum for the track's radius of 12: pixel (2, 2) lies about 13.4 from the arc's
        // centre, outside, and (4, 4) about 10.6, inside.
        EXPECT_TRUE(pixelNear(image, 2, 2, Palette::pageBackground(a), 3));
        EXPECT_TRUE(pixelNear(image, 4, 4, track(dark), 3));
        // Accent text in the selected segment, none in the others.
        bool accentText = false;
        // Scans the whole middle row because the place of the glyph strokes depends on the font;
        // blue exceeding red by over 120 marks accent ink against the near-neutral fills.
        for (int x = selected.left(); x <= selected.right(); ++x) {
            const QColor c = image.pixelColor(x, selected.center().y());
            accentText = accentText || (c.blue() - c.red() > 120);
        }
        EXPECT_TRUE(accentText);
    }
}

TEST_F(SegmentedPickerTest, StacksWhenNarrowerThanItNeedsAndSwitchesBack)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* picker = new MacSegmentedPicker(QStringLiteral("Content"), {0, 1, 2}, names(), 2);
    column->addWidget(picker);
    // The stretch takes the leftover height of the window, so the picker keeps the height its
    // width calls for.
    column->addStretch();
    const int ideal = sideBySideWidth(*picker);

    window.resize(ideal, 200);
    window.show();
    // Lets the pending layout and resize events reach the picker before its segments are measured.
    QApplication::processEvents();
    EXPECT_FALSE(stacked(*picker));
    EXPECT_EQ(picker->height(), 40);

    // One pixel under the ideal width is the exact point where the layout must change.
    window.resize(ideal - 1, 200);
    QApplication::processEvents();
    ASSERT_TRUE(stacked(*picker));
    const auto& segments = segmentsOf(*picker);
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i]->x(), 3);
        // Stacked segments span the full width less a 3-pixel margin on each side.
        EXPECT_EQ(segments[i]->width(), picker->width() - 6);
        EXPECT_GE(segments[i]->height(), 34);
        if (i > 0) {
            EXPECT_EQ(segments[i]->y(), segments[i - 1]->geometry().bottom() + 1 + 3);
        }
    }
    // Three segments of 34, two gaps of 3 and the two margins: 102 + 6 + 6 = 114.
    EXPECT_EQ(picker->height(), 3 * 34 + 2 * 3 + 6);
    EXPECT_TRUE(segments[2]->isChecked());
    takeScreenshot(*picker, "picker-stacked", pageBackground(false));

    // So narrow that a label wraps: its segment grows, the others keep 34.
    window.resize(picker->minimumSizeHint().width(), 300);
    QApplication::processEvents();
    // The third label is the one with spaces, so it can break over lines where the single words
    // cannot.
    EXPECT_GT(segments[2]->height(), 34);
    takeScreenshot(*picker, "picker-stacked-wrapped", pageBackground(false));

    // Going wide again must restore the row and keep the selection, since the same segments are
    // laid out anew.
    window.resize(ideal + 100, 200);
    QApplication::processEvents();
    EXPECT_FALSE(stacked(*picker));
    EXPECT_TRUE(segments[2]->isChecked());
}

// Follows the fill through its 160 ms: unchanged at 0, between the two colours at 80, complete at
// 160.
TEST_F(SegmentedPickerTest, ClickSelectsAndAnimatesOverTheSelectionDuration)
{
    MacSegmentedPicker picker(QStringLiteral("Mode"), {0, 1}, names(), 0);
    picker.resize(picker.sizeHint());
    picker.show();
    QSignalSpy changes(&picker, &MacSegmentedPicker::selectionChanged);
    PickerSegment* second = segmentsOf(picker)[1];
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().front().toInt(), 1);
    EXPECT_EQ(picker.selection().toInt(), 1);
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(segmentsOf(picker)[0]->isChecked());

    // Four pixels in and at mid-height, the probe avoids the rounded corner and the centred label,
    // so it reads pure fill.
    const QPoint probe(second->x() + 4, second->geometry().center().y());
    const QColor surface = Palette::surface(Appearance::light);
    // No time has passed since the click, so the segment is already checked while its fill still
    // shows the track.
    EXPECT_TRUE(pixelNear(takeScreenshot(picker, "picker-anim-0", pageBackground(false)), probe.x(), probe.y(),
                          track(false), 1));
    clock->advance(80ms);
    const QColor half = takeScreenshot(picker, "picker-anim-80", pageBackground(false)).pixelColor(probe);
    // Strict bounds on both sides prove a blend without fixing the easing curve.
    EXPECT_GT(half.red(), track(false).red());
    EXPECT_LT(half.red(), surface.red());
    clock->advance(80ms);
    EXPECT_TRUE(
        pixelNear(takeScreenshot(picker, "picker-anim-160", pageBackground(false)), probe.x(), probe.y(), surface, 1));
    // Goes well past the end before asking whether the ticker has stopped, so that no finished
    // animation keeps it running.
    clock->advance(100ms);
    EXPECT_FALSE(environment.ticker().isRunning());
}

// The clock is never advanced here, so the full fill must be there in the first frame and no
// animation may have been started.
TEST_F(SegmentedPickerTest, ReduceMotionMovesTheFillAtOnce)
{
    source->setReduceMotion(true);
    MacSegmentedPicker picker(QStringLiteral("Mode"), {0, 1}, names(), 0);
    picker.resize(picker.sizeHint());
    picker.setSelection(1);
    PickerSegment* second = segmentsOf(picker)[1];
    const QImage image = takeScreenshot(picker, "picker-reduced", pageBackground(false));
    EXPECT_TRUE(
        pixelNear(image, second->x() + 4, second->geometry().center().y(), Palette::surface(Appearance::light), 1));
    EXPECT_FALSE(environment.ticker().isRunning());
}

// The value 7 is neither 0 nor 1. Both the checked state and the animated fill amount must be off,
// since a segment could be unchecked and still be drawn partly filled.
TEST_F(SegmentedPickerTest, ASelectionNotAmongTheValuesSelectsNothing)
{
    MacSegmentedPicker picker(QStringLiteral("Mode"), {0, 1}, names(), 7);
    for (PickerSegment* segment : segmentsOf(picker)) {
        EXPECT_FALSE(segment->isChecked());
        EXPECT_DOUBLE_EQ(segment->selectedness.value(environment.now()), 0.0);
    }
}

class FeatureControlTest : public KitFixture
{
protected:
    // Expected colour of the circle when the control is drawn at a given opacity: the fill's own
    // alpha is multiplied by it before blending with the page. An accent at 0.12 under an opacity
    // of 0.35 ends up at 0.042.
    QColor circle(const QColor& fill, qreal opacity, bool dark = false) const
    {
        QColor faded = fill;
        faded.setAlphaF(float(fill.alphaF() * opacity));
        return over(faded, pageBackground(dark));
    }
};

TEST_F(FeatureControlTest, FillsOpacitiesAndStates)
{
    FeatureControl control(QStringLiteral("Subtitles"), "text.bubble"_symbol, FeatureControl::Kind::toggle);
    control.setObjectName(QStringLiteral("subtitlesControl"));
    EXPECT_EQ(control.size(), QSize(38, 38));
    EXPECT_EQ(control.toolTip(), QStringLiteral("Subtitles"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Subtitles"));
    // On the vertical axis near the top edge: inside the circle yet above the symbol, so the probe
    // reads the fill alone.
    const QPoint probe(19, 4);

    const LightAndDark idle = screenshotsInLightAndDark(control, *source, "feature-idle", pageBackground);
    EXPECT_TRUE(pixelNear(idle.light, probe.x(), probe.y(), circle(Palette::primary(Appearance::light, 0.045), 1), 1));
    EXPECT_TRUE(
        pixelNear(idle.dark, probe.x(), probe.y(), circle(Palette::primary(Appearance::dark, 0.045), 1, true), 1));
    EXPECT_TRUE(pixelNear(idle.light, 1, 1, pageBackground(false), 1));

    // The hover events are sent directly, so the result does not hang on where the real pointer
    // is. Hovering doubles the ink from 0.045 to 0.09.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&control, &enter);
    EXPECT_TRUE(pixelNear(takeScreenshot(control, "feature-hovered", pageBackground(false)), probe.x(), probe.y(),
                          circle(Palette::primary(Appearance::light, 0.09), 1), 1));
    // Ends the hover, so that the selected fill is measured without it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);

    control.setSelected(true);
    const LightAndDark selected = screenshotsInLightAndDark(control, *source, "feature-selected", pageBackground);
    QColor accent = Palette::accent(Appearance::light);
    accent.setAlphaF(0.12f);
    EXPECT_TRUE(pixelNear(selected.light, probe.x(), probe.y(), circle(accent, 1), 1));

    // Disabled: at 35 %, keeping the tinted circle.
    control.setEnabled(false);
    EXPECT_TRUE(pixelNear(takeScreenshot(control, "feature-selected-disabled", pageBackground(false)), probe.x(),
                          probe.y(), circle(accent, 0.35), 1));
    // A disabled widget gets no mouse events, so the press below needs it enabled again.
    control.setEnabled(true);

    // Pressed and held: at 60 % until released.
    control.show();
    QSignalSpy clicks(&control, &QAbstractButton::clicked);
    // Press and release are sent apart so that a screenshot can be taken while the button is held;
    // 0.12 at 60 % leaves an accent of 0.072.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(19, 19));
    EXPECT_TRUE(pixelNear(takeScreenshot(control, "feature-pressed", pageBackground(false)), probe.x(), probe.y(),
                          circle(accent, 0.6), 1));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(19, 19));
    EXPECT_EQ(clicks.size(), 1);
    // The click is the caller's to act on: it does not flip the selection by itself.
    EXPECT_TRUE(control.isChecked());
    EXPECT_TRUE(pixelNear(takeScreenshot(control, "feature-released", pageBackground(false)), probe.x(), probe.y(),
                          circle(accent, 1), 1));
}

TEST_F(FeatureControlTest, OnlyTheCircleTakesClicks)
{
    FeatureControl control(QStringLiteral("Layout"), "arrow.left.arrow.right"_symbol);
    control.show();
    QSignalSpy clicks(&control, &QAbstractButton::clicked);
    // Both points lie in the 38-pixel square, but the circle inside it has radius 19: the corner
    // point is about 25 from the centre and is ignored, while (19, 36) is about 17.5 away and
    // counts.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.size(), 0);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(19, 36));
    EXPECT_EQ(clicks.size(), 1);
}

} // namespace
