#include "ui/main/ProviderSignInButton.h"
#include "support/FindWidget.h"
#include "support/KitFixture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/main/GoogleLogoSegment.h"
#include "ui/main/ProviderGoogleLogo.h"
#include "ui/main/ProviderPressStyle.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <array>

namespace {

using Provider = ProviderSignInButton::Provider;
using Kind = GoogleLogoSegment::Kind;
using namespace std::chrono_literals;

constexpr std::array providers{Provider::apple, Provider::google, Provider::email};
constexpr std::array kinds{Kind::blue, Kind::green, Kind::yellow, Kind::red};

// A backdrop no tile colour is near, so that how strongly a tile is drawn shows in its pixels.
const QColor backdrop(255, 0, 0);

// The three tiles in a column, as the account screen stacks them, each counting its presses.
class ProviderButtonTest : public KitFixture
{
protected:
    ProviderButtonTest()
    {
        auto* column = new QVBoxLayout(&group);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (std::size_t i = 0; i < providers.size(); ++i) {
            buttons[i] = new ProviderSignInButton(
                providers[i], false, [this, i] { ++clicks[i]; }, &group);
            column->addWidget(buttons[i]);
        }
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(20, 20, 20, 20);
        window.layout()->addWidget(&group);
        window.resize(420, 0);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~ProviderButtonTest() override { group.setParent(nullptr); }

    ProviderSignInButton& button(Provider provider) { return *buttons[std::size_t(provider)]; }
    // The tile's fill at a point of `shot` where `tile` has nothing but its surface.
    static QPoint blankPoint(const ProviderSignInButton& tile)
    {
        return tile.mapTo(tile.window(), QPoint(tile.width() - 30, tile.height() / 2));
    }
    // The opacity a tile was drawn with, from its blank surface over the backdrop.
    static qreal drawnOpacity(const QImage& shot, const ProviderSignInButton& tile, const QColor& surface)
    {
        const QColor pixel = shot.pixelColor(blankPoint(tile));
        // Read in the channel where the surface and the backdrop lie furthest apart.
        const int red = backdrop.red() - surface.red();
        const int green = backdrop.green() - surface.green();
        return std::abs(red) > std::abs(green) ? qreal(backdrop.red() - pixel.red()) / red
                                               : qreal(backdrop.green() - pixel.green()) / green;
    }

    // The tile as it is drawn now over the backdrop, without keeping a screenshot.
    static QImage drawn(ProviderSignInButton& tile)
    {
        QImage image(tile.size(), QImage::Format_ARGB32);
        image.fill(backdrop);
        tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // How far the pixel at (x, y) lies from the backdrop, in all three channels.
    static int ink(const QImage& image, int x, int y)
    {
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(backdrop.red() - pixel.red()) + std::abs(backdrop.green() - pixel.green()) +
               std::abs(backdrop.blue() - pixel.blue());
    }

    // The opacity `image` of `tile` is drawn with, read from its blank surface against the same pixel
    // of `rest`, drawn at full opacity and scale.
    static qreal drawnOpacity(const QImage& image, const QImage& rest, const ProviderSignInButton& tile)
    {
        const QPoint blank(tile.width() - 30, tile.height() / 2);
        return qreal(ink(image, blank.x(), blank.y())) / ink(rest, blank.x(), blank.y());
    }

    // The scale `image` of `tile` is drawn with: the ink across the middle row, which shrinks with the
    // width and fades with the opacity, against that of `rest`.
    static qreal drawnScale(const QImage& image, const QImage& rest, const ProviderSignInButton& tile)
    {
        const int y = tile.height() / 2;
        qreal now = 0;
        qreal full = 0;
        for (int x = 0; x < image.width(); ++x) {
            now += ink(image, x, y);
            full += ink(rest, x, y);
        }
        return now / full / drawnOpacity(image, rest, tile);
    }

    QWidget window;
    QWidget group;
    std::array<ProviderSignInButton*, 3> buttons{};
    std::array<int, 3> clicks{};
};

TEST_F(ProviderButtonTest, EachTileIsAFortyEightHighFullWidthButtonNamedByItsTitle)
{
    const std::array titles{"Continue with Apple", "Continue with Google", "Continue with Email"};
    int lastTop = -1;
    for (std::size_t i = 0; i < providers.size(); ++i) {
        const ProviderSignInButton& tile = *buttons[i];
        EXPECT_EQ(tile.text(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(tile.accessibleName(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(tile.height(), 48);
        EXPECT_EQ(tile.width(), group.width());
        EXPECT_GT(tile.y(), lastTop);
        lastTop = tile.y();
    }
    // The label is centred as a row: the icon's frame starts where the row's width leaves it.
    const ProviderSignInButton& google = button(Provider::google);
    const qreal row = 20 + 10 + QFontMetricsF(google.font()).horizontalAdvance(google.text());
    const QRectF icon = ProviderSignInButton::iconRect(google.width(), row);
    EXPECT_EQ(icon.size(), QSizeF(20, 20));
    EXPECT_DOUBLE_EQ(icon.center().y(), 24);
    EXPECT_NEAR(icon.left() + row / 2, google.width() / 2.0, 1.0);
}

// Light and dark: the surface fill and a hairline of the primary colour at 7 % and 10 %.
struct SchemeCase
{
    const char* name;
    AppearanceSource::ColorScheme scheme;
    Appearance appearance;
    qreal borderOpacity;
};

class ProviderButtonSchemes : public ProviderButtonTest, public ::testing::WithParamInterface<SchemeCase>
{
};

TEST_P(ProviderButtonSchemes, TheTileIsTheSurfaceWithAHairlineOfThePrimaryColour)
{
    source->setColorScheme(GetParam().scheme);
    const QImage shot = takeScreenshot(window, QStringLiteral("provider-buttons-") + QString::fromUtf8(GetParam().name),
                                       Palette::pageBackground(GetParam().appearance));
    const QColor surface = Palette::surface(GetParam().appearance);
    const QColor ink = Palette::primary(GetParam().appearance);
    for (const ProviderSignInButton* tile : buttons) {
        EXPECT_TRUE(pixelNear(shot, blankPoint(*tile).x(), blankPoint(*tile).y(), surface, 1));
        // The top edge's middle, away from the corners: the hairline over the surface.
        const QPoint top = tile->mapTo(&window, QPoint(tile->width() / 2 + 120, 0));
        const QColor border = shot.pixelColor(top);
        const qreal alpha = qreal(border.red() - surface.red()) / (ink.red() - surface.red());
        EXPECT_NEAR(alpha, GetParam().borderOpacity, 0.01) << tile->text().toStdString();
        // A pixel inside the corner's curve shows the page, not the tile.
        const QPoint corner = tile->mapTo(&window, QPoint(1, 1));
        EXPECT_TRUE(pixelNear(shot, corner.x(), corner.y(), Palette::pageBackground(GetParam().appearance), 40));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ProviderButtonSchemes,
    ::testing::Values(SchemeCase{"light", AppearanceSource::ColorScheme::light, Appearance::light, 0.07},
                      SchemeCase{"dark", AppearanceSource::ColorScheme::dark, Appearance::dark, 0.10}),
    [](const auto& info) { return std::string(info.param.name); });

// The press style's rule, case by case.
struct PressCase
{
    const char* name;
    bool busy;
    bool enabled;
    bool reduceMotion;
    qreal pressed;
    qreal opacity;
    qreal scale;
};

class ProviderPressStyles : public ::testing::TestWithParam<PressCase>
{
};

TEST_P(ProviderPressStyles, OpacityAndScaleFollowBusyEnabledPressedAndReduceMotion)
{
    const PressCase& c = GetParam();
    const ProviderPressStyle style(c.busy);
    EXPECT_DOUBLE_EQ(style.opacity(c.enabled, c.pressed), c.opacity);
    EXPECT_DOUBLE_EQ(style.scale(c.reduceMotion, c.pressed), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProviderPressStyles,
                         ::testing::Values(PressCase{"atRest", false, true, false, 0, 1, 1},
                                           PressCase{"pressed", false, true, false, 1, 0.92, 0.98},
                                           PressCase{"pressedUnderReduceMotion", false, true, true, 1, 0.92, 1},
                                           PressCase{"disabled", false, false, false, 0, 0.5, 1},
                                           PressCase{"busyInADisabledGroup", true, false, false, 0, 1, 1},
                                           PressCase{"busyAndPressed", true, true, false, 1, 0.92, 0.98}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProviderButtonTest, APressAnywhereOnTheTileDimsAndShrinksItEasingOutThenRunsTheAction)
{
    ProviderSignInButton& apple = button(Provider::apple);
    const QImage rest = drawn(apple);
    // Beside the title, where the label leaves the tile empty.
    const QPoint beside(apple.width() - 12, apple.height() - 6);
    QTest::mousePress(&apple, Qt::LeftButton, {}, beside);
    ASSERT_TRUE(apple.isDown());
    EXPECT_NEAR(drawnScale(drawn(apple), rest, apple), 1.0, 0.002) << "the press animates from rest";
    clock->advance(60ms);
    // Half the time in, an ease-out is well past half the way.
    EXPECT_LT(drawnScale(drawn(apple), rest, apple), 1.0 - 0.02 * 0.5);
    EXPECT_LT(drawnOpacity(drawn(apple), rest, apple), 1.0 - 0.08 * 0.5);
    clock->advance(60ms);
    EXPECT_NEAR(drawnScale(drawn(apple), rest, apple), 0.98, 0.002);
    EXPECT_NEAR(drawnOpacity(drawn(apple), rest, apple), 0.92, 0.01);
    takeScreenshot(window, QStringLiteral("provider-buttons-apple-pressed"),
                   Palette::pageBackground(Appearance::light));
    QTest::mouseRelease(&apple, Qt::LeftButton, {}, beside);
    EXPECT_EQ(clicks, (std::array<int, 3>{1, 0, 0}));
    clock->advance(120ms);
    EXPECT_NEAR(drawnScale(drawn(apple), rest, apple), 1.0, 0.002);

    // The rounded corner is outside the tile's shape.
    QTest::mouseClick(&apple, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(ProviderButtonTest, UnderReduceMotionAPressDimsAtOnceWithoutShrinking)
{
    source->setReduceMotion(true);
    ProviderSignInButton& email = button(Provider::email);
    const QImage rest = drawn(email);
    QTest::mousePress(&email, Qt::LeftButton, {}, QPoint(email.width() / 2, 24));
    EXPECT_NEAR(drawnOpacity(drawn(email), rest, email), 0.92, 0.01);
    EXPECT_NEAR(drawnScale(drawn(email), rest, email), 1.0, 0.002);
    EXPECT_FALSE(environment.ticker().isRunning()) << "nothing animates";
    QTest::mouseRelease(&email, Qt::LeftButton, {}, QPoint(email.width() / 2, 24));
    EXPECT_EQ(clicks[2], 1);
}

TEST_F(ProviderButtonTest, ABusyTileInADisabledGroupKeepsFullStrengthWithItsSpinnerWhileTheOthersFade)
{
    button(Provider::apple).setBusy(true);
    group.setEnabled(false);
    for (const auto& [name, scheme, appearance] :
         {std::tuple{"light", AppearanceSource::ColorScheme::light, Appearance::light},
          std::tuple{"dark", AppearanceSource::ColorScheme::dark, Appearance::dark}}) {
        source->setColorScheme(scheme);
        const QImage shot = takeScreenshot(window, QStringLiteral("provider-buttons-apple-busy-") + name, backdrop);
        const QColor surface = Palette::surface(appearance);
        EXPECT_NEAR(drawnOpacity(shot, button(Provider::apple), surface), 1.0, 0.02) << name;
        EXPECT_NEAR(drawnOpacity(shot, button(Provider::google), surface), 0.5, 0.02) << name;
        EXPECT_NEAR(drawnOpacity(shot, button(Provider::email), surface), 0.5, 0.02) << name;
    }
    EXPECT_TRUE(find<ActivitySpinner>(&button(Provider::apple), QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_FALSE(find<ActivitySpinner>(&button(Provider::google), QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_FALSE(find<ActivitySpinner>(&button(Provider::email), QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_EQ(
        find<ActivitySpinner>(&button(Provider::apple), QStringLiteral("providerSpinner"))->geometry().center(),
        ProviderSignInButton::iconRect(
            button(Provider::apple).width(),
            20 + 10 + QFontMetricsF(button(Provider::apple).font()).horizontalAdvance(button(Provider::apple).text()))
            .toRect()
            .center());
    EXPECT_EQ(button(Provider::apple).accessibleName(), QStringLiteral("Continue with Apple"));

    QTest::mouseClick(&button(Provider::google), Qt::LeftButton, {}, QPoint(40, 24));
    QTest::mouseClick(&button(Provider::apple), Qt::LeftButton, {}, QPoint(40, 24));
    EXPECT_EQ(clicks, (std::array<int, 3>{0, 0, 0}));

    button(Provider::apple).setBusy(false);
    EXPECT_FALSE(find<ActivitySpinner>(&button(Provider::apple), QStringLiteral("providerSpinner"))->isVisible());
    QImage faded(window.size(), QImage::Format_ARGB32);
    faded.fill(backdrop);
    window.render(&faded, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NEAR(drawnOpacity(faded, button(Provider::apple), Palette::surface(Appearance::dark)), 0.5, 0.02);
}

TEST(GoogleLogoSegment, EachPieceIsOneClosedFigureOfLinesAndCubicCurvesOnTheGrid)
{
    QRectF all;
    for (const Kind kind : kinds) {
        // Drawn into the grid's own square, the piece lies on the grid unscaled.
        const QPainterPath outline =
            GoogleLogoSegment(kind).path(QRectF(0, 0, GoogleLogoSegment::grid, GoogleLogoSegment::grid));
        EXPECT_EQ(outline.toSubpathPolygons().size(), 1) << int(kind);
        bool curved = false;
        for (int i = 0; i < outline.elementCount(); ++i) {
            curved = curved || outline.elementAt(i).type == QPainterPath::CurveToElement;
        }
        EXPECT_TRUE(curved) << int(kind);
        all = all.united(outline.boundingRect());
    }
    EXPECT_NEAR(all.top(), 0, 0.01);
    EXPECT_NEAR(all.bottom(), 24, 0.01);
    EXPECT_NEAR(all.left(), 0, 0.01);
    EXPECT_GT(all.right(), 23.5);
    EXPECT_LE(all.right(), 24.01);
    // The colours of the published mark.
    EXPECT_EQ(GoogleLogoSegment(Kind::blue).color(), QColor(0x4285F4));
    EXPECT_EQ(GoogleLogoSegment(Kind::green).color(), QColor(0x34A853));
    EXPECT_EQ(GoogleLogoSegment(Kind::yellow).color(), QColor(0xFBBC05));
    EXPECT_EQ(GoogleLogoSegment(Kind::red).color(), QColor(0xEA4335));
}

// Where the four pieces drawn into `rect` reach.
QRectF markBounds(const QRectF& rect)
{
    QRectF all;
    for (const Kind kind : kinds) {
        all = all.united(GoogleLogoSegment(kind).path(rect).boundingRect());
    }
    return all;
}

TEST(GoogleLogoSegment, InAWideRectangleTheMarkIsScaledToTheShorterSideAndCentred)
{
    const QRectF all = markBounds(QRectF(0, 0, 40, 20));
    EXPECT_NEAR(all.height(), 20, 0.01);
    EXPECT_NEAR(all.top(), 0, 0.01);
    EXPECT_NEAR(all.left(), 10, 0.01);
    EXPECT_GT(all.width(), 19.5);
    EXPECT_LE(all.width(), 20.01);
    // The same in a tall one, the other way round.
    const QRectF standing = markBounds(QRectF(5, 5, 20, 60));
    EXPECT_NEAR(standing.top(), 25, 0.01);
    EXPECT_NEAR(standing.left(), 5, 0.01);
    EXPECT_NEAR(standing.height(), 20, 0.01);
}

class GoogleLogoTest : public KitFixture
{
};

TEST_F(GoogleLogoTest, TheLogoFillsItsFourColoursCentredInAWideFrame)
{
    ProviderGoogleLogo logo;
    logo.resize(40, 20);
    QImage image(logo.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    logo.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    QRect painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0) {
                painted = painted.united(QRect(x, y, 1, 1));
            }
        }
    }
    EXPECT_EQ(painted, QRect(10, 0, 20, 20));
    // Each colour has a solid pixel where its piece is thickest: the bar, the bottom, the left, the top.
    const std::array<std::pair<QPoint, Kind>, 4> probes{
        {{{26, 11}, Kind::blue}, {{20, 18}, Kind::green}, {{11, 10}, Kind::yellow}, {{20, 1}, Kind::red}}};
    for (const auto& [point, kind] : probes) {
        EXPECT_EQ(image.pixelColor(point).rgb(), GoogleLogoSegment(kind).color().rgb()) << int(kind);
    }
    // The ring's hole and the mouth above the bar are empty.
    EXPECT_EQ(image.pixelColor(15, 10).alpha(), 0);
    EXPECT_EQ(image.pixelColor(28, 5).alpha(), 0);

    // A large rendering to look at.
    logo.resize(240, 240);
    takeScreenshot(logo, QStringLiteral("google-logo-large"), Qt::white);
}

} // namespace
