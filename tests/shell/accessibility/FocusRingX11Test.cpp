// The keyboard's way through the screens: Tab reaches each control that takes the focus, and the one
// holding it shows the kit's focus ring, in light and dark.
#include "ScreensFixture.h"

#include "shell/ShownScreen.h"

#include "support/AppModelTesting.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <set>

namespace {

struct RingCase
{
    const char* name;
    bool dark;
};

class FocusRingX11 : public ScreensFixture, public ::testing::WithParamInterface<RingCase>
{
public:
    // Whether the centre column of `image` shows the ring: two rows of the accent, then a row of the
    // page's colour, somewhere in the upper half (a control may draw its ring inside a margin).
    static bool showsRing(const QImage& image, Appearance appearance)
    {
        const QColor accent = Palette::accent(appearance);
        const QColor page = Palette::pageBackground(appearance);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
                   std::abs(a.blue() - b.blue()) <= 40 && a.alpha() > 200;
        };
        const int x = image.width() / 2;
        for (int y = 0; y + 2 < std::max(3, image.height() / 2); ++y) {
            if (near(image.pixelColor(x, y), accent) && near(image.pixelColor(x, y + 1), accent) &&
                near(image.pixelColor(x, y + 2), page)) {
                return true;
            }
        }
        return false;
    }

    // Presses Tab until the focus comes back round (at most `limit` times) and checks every painted
    // control it reaches; returns how many it checked.
    int tabThrough(QWidget& window, const QString& screen, int limit = 40)
    {
        const Appearance appearance = GetParam().dark ? Appearance::dark : Appearance::light;
        std::set<QWidget*> seen;
        int checked = 0;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window,
                            Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (focused == nullptr || !seen.insert(focused).second) {
                break;
            }
            // Text fields show the caret and their frame's own focus stroke.
            if (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QPlainTextEdit*>(focused) != nullptr) {
                continue;
            }
            const QImage image = focused->grab().toImage();
            EXPECT_TRUE(showsRing(image, appearance))
                << "no focus ring on " << focused->metaObject()->className() << " \""
                << focused->objectName().toStdString() << "\" \"" << focused->accessibleName().toStdString() << "\"";
            if (++checked == 2) {
                takeScreenshot(window, QStringLiteral("focus-ring-%1-%2").arg(screen, QLatin1String(GetParam().name)),
                               Palette::pageBackground(appearance));
            }
        }
        return checked;
    }
};

TEST_P(FocusRingX11, TheSignInScreen)
{
    start();
    setDark(GetParam().dark);
    openMainWindow();
    ASSERT_EQ(shownScreen(*window), ShownScreen::signIn);
    EXPECT_GT(tabThrough(*window, QStringLiteral("sign-in")), 2);
}

TEST_P(FocusRingX11, AGuideStep)
{
    startSignedIn();
    setDark(GetParam().dark);
    AppModelTesting::placeInputJourney(*model, InputJourney{InputJourney::Step::language});
    openMainWindow();
    ASSERT_EQ(shownScreen(*window), ShownScreen::guide);
    EXPECT_GT(tabThrough(*window, QStringLiteral("guide")), 2);
}

TEST_P(FocusRingX11, TheSettingsPage)
{
    startSignedIn();
    setDark(GetParam().dark);
    openSettings();
    EXPECT_GT(tabThrough(*settingsWindow, QStringLiteral("settings")), 2);
}

INSTANTIATE_TEST_SUITE_P(Appearances, FocusRingX11, ::testing::Values(RingCase{"light", false}, RingCase{"dark", true}),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

} // namespace
