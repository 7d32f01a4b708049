/*
 * Opens a panel beside a small anchor button at several heights on the primary screen and compares
 * the panel's frame with the anchor's box. The table at the end supplies the anchor's height, the
 * content's height and the asked edge, together with the edge expected. One test body turns each
 * row into real windows and measures them in screen coordinates.
 */
#include "ui/kit/PopoverFrame.h"

#include "support/KitFixture.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>

namespace {

using Edge = PopoverFrame::Edge;

struct PlacementCase
{
    const char* name;
    // Where the anchor stands: its distance from the top of the screen, or from its bottom when
    // negative.
    int anchorFrom;
    int contentHeight;
    Edge asked;
    Edge shown;
    // Whether the panel stands its gap away from the anchor, rather than clamped onto the screen.
    bool besideAnchor;
};

class PopoverPlacement : public KitFixture, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(PopoverPlacement, OpensOnTheAskedEdgeUnlessOnlyTheOtherHasRoom)
{
    const PlacementCase& c = GetParam();
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.setFixedSize(38, 38);
    // QRect::bottom() is the last row inside, so 1 is added to reach the true edge: -50 puts the
    // anchor's top 50 pixels above it, leaving 12 below the 38-pixel anchor.
    anchor.move(area.left() + 200, c.anchorFrom >= 0 ? area.top() + c.anchorFrom : area.bottom() + 1 + c.anchorFrom);
    anchor.show();
    auto* content = new QWidget;
    content->setFixedSize(200, c.contentHeight);
    const QPointer<PopoverFrame> popover = new PopoverFrame(content, &anchor);
    popover->showAt(&anchor, c.asked);

    const QRect box = popover->frameGeometry();
    const QRect anchorBox(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    EXPECT_TRUE(area.contains(box)) << box.y() << " " << box.height();
    if (c.besideAnchor && c.shown == Edge::top) {
        EXPECT_EQ(box.bottom() + 1 + PopoverFrame::gap, anchorBox.top());
    } else if (c.besideAnchor) {
        EXPECT_EQ(box.top(), anchorBox.bottom() + 1 + PopoverFrame::gap);
    } else if (c.shown == Edge::top) {
        // Kept on its edge, it is only pushed back onto the screen.
        EXPECT_EQ(box.top(), area.top());
    } else {
        EXPECT_EQ(box.bottom(), area.bottom());
    }
    // The anchor starts 200 pixels in, so the 200-wide content centred on it begins about 118
    // pixels in and needs no sideways push.
    EXPECT_EQ(box.center().x(), anchorBox.center().x());
    popover->close();
}

// The last row needs fewer than 580 free pixels below the anchor's end at 318; above it there are
// 280.
INSTANTIATE_TEST_SUITE_P(
    PopoverFrame, PopoverPlacement,
    ::testing::Values(PlacementCase{"BottomWithRoom", 20, 300, Edge::bottom, Edge::bottom, true},
                      PlacementCase{"BottomNearTheScreensBottom", -50, 300, Edge::bottom, Edge::top, true},
                      PlacementCase{"TopNearTheScreensTop", 10, 300, Edge::top, Edge::bottom, true},
                      PlacementCase{"TopWithRoom", -50, 300, Edge::top, Edge::top, true},
                      PlacementCase{"NoRoomOnEitherEdgeKeepsTheAskedOne", 280, 580, Edge::bottom, Edge::bottom, false}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
