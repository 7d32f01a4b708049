/*
 * Drives the account screen and its e-mail sheet through real clicks and keys, over a model,
 * service and clock that the tests control. A test first stores settings, a session or service
 * replies, then calls open(), which builds the model and the window, and where needed openSheet(),
 * which reaches a mode through the sheet's own links. Widgets are looked up by object name on use,
 * so the tests see the screen as it currently is. Replies land when a test waits for them with
 * serveUntil(), and the countdown moves when tick() advances the virtual clock. Parameterised
 * suites cover the password rule, refused requests, sign-in outcomes and legal links.
 */
#include "ui/main/AccountView.h"
#include "support/AppModelFixture.h"
#include "support/FieldInput.h"

#include "service/MacProviderSignIn.h"
#include "support/FindWidget.h"
#include "support/LogCapture.h"
#include "support/PixelProbe.h"
#include "support/WidgetScreenshot.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MacField.h"
#include "ui/kit/PageHeading.h"
#include "ui/kit/SymbolView.h"
#include "ui/main/AccountEmailForm.h"
#include "ui/main/WrappingLabel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Reply = FakeService::Reply;
using Provider = ProviderSignInButton::Provider;
using Mode = AccountView::Mode;
using namespace std::chrono_literals;

const QString sendCodePath = QStringLiteral("/v1/identity/email/send-code");
// A reset takes two requests: this one asks for a code to be sent to the address, and the confirm
// path then takes the address, the code and the new password.
const QString resetRequestPath = QStringLiteral("/v1/identity/password/reset/request");
const QString resetConfirmPath = QStringLiteral("/v1/identity/password/reset/confirm");
const QString loginPath = QStringLiteral("/v1/identity/email/login");

// The account screen in a window of its own over the central model of fakes, with the kit on the
// same virtual clock. Signed out unless a test signs in first.
class AccountViewTest : public AppModelFixture
{
public:
    // Prepares the surroundings but makes no model and no window. Each test calls open() itself,
    // so it can still add settings, a session or service replies that have to be in place when the
    // model starts.
    void SetUp() override
    {
        // The scheme is fixed to light before the kit environment is installed. Tests that compare
        // pixels with light palette colours depend on it and not on the desktop's setting.
        source->setColorScheme(AppearanceSource::ColorScheme::light);
        environment.install();
        // The product tour is behind the user: it would hold back a translation session.
        settings->setValue(QStringLiteral("product.guide.v1"), true);
        serveSync();
    }

    // Replaces the window cleanup a test would otherwise need at its end. It also copes with a
    // test that never got as far as open(): form() is then null, and deleting a null window does
    // nothing.
    void TearDown() override
    {
        // The sheet is modal to the window and is a descendant of the view, so it is hidden while
        // both still exist.
        if (form() != nullptr) {
            form()->hide();
        }
        // The view is the window's child and goes with it. It was given a reference to the model,
        // so it has to be gone before the fixture itself is destroyed.
        delete window;
    }

    // Makes the model (signed out unless a session is stored) and shows the screen.
    void open()
    {
        // The model has to exist before the view, which takes it by reference. Whatever the model
        // reads at its start, such as a stored session, must be written before this call.
        start();
        window = new QWidget;
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(28, 28, 28, 28);
        view = new AccountView(*model, clock, window);
        column->addWidget(view);
        // The stretch takes the spare height, so the view stays at the top at its own height
        // instead of being spread over the window.
        column->addStretch(1);
        window->resize(620, 560);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // windowHandle() is null until the widget has a native window, so this line has to follow
        // show().
        model->account()->authenticationWindow = window->windowHandle();
    }

    // Opens the sheet and switches it to `mode` through its links.
    void openSheet(Mode mode = Mode::signIn)
    {
        // The tile is 48 high, so y = 24 hits its middle row. The click goes through the same path
        // as a user's, so a disabled tile would leave the sheet closed and fail the next check.
        QTest::mouseClick(providerButton(Provider::email), Qt::LeftButton, {}, QPoint(40, 24));
        ASSERT_TRUE(sheetOpen());
        ASSERT_TRUE(form() && QTest::qWaitForWindowExposed(form()));
        // The links change their meaning with the mode. The sheet opens in sign-in mode, where the
        // first link leads to registration and the second to the reset, so one click is enough for
        // either.
        if (mode == Mode::register_) {
            QTest::mouseClick(firstLink(), Qt::LeftButton);
        } else if (mode == Mode::reset) {
            QTest::mouseClick(secondLink(), Qt::LeftButton);
        }
        // This also proves, for the default argument, that the sheet came up in sign-in mode
        // whatever mode it was in when it was last closed.
        ASSERT_EQ(view->mode(), mode);
    }

    // The register sheet with all three fields filled in and an earlier message under it.
    void fillRegisterForm()
    {
        // The mode is switched before anything is typed, because a switch empties the code and
        // removes the message, which the callers want to find in place.
        openSheet(Mode::register_);
        type(emailField(), QStringLiteral("a@b.c"));
        type(passwordField(), QStringLiteral("secret"));
        type(codeField(), QStringLiteral("12"));
        model->setMessage(QStringLiteral("earlier"));
    }

    // The e-mail sheet and the screen's parts, found by their names as a user finds them on screen.
    AccountEmailForm* form() const
    {
        // The sheet is searched for below the view on every call and not cached. Before open()
        // there is no view to search, and the result is null.
        return view != nullptr ? find<AccountEmailForm>(view, QStringLiteral("account-email-sheet")) : nullptr;
    }
    bool sheetOpen() const { return form() && form()->isVisible(); }
    template <typename T = QWidget>
    T* part(const char* name) const
    {
        return find<T>(view, QString::fromLatin1(name));
    }
    ProviderSignInButton* providerButton(Provider provider) const
    {
        // The table is indexed by the provider's numeric value, so its order must follow the order
        // of the enumeration. A provider added there needs its object name here at the same
        // position.
        static const char* const names[] = {"account-apple", "account-google", "account-email-sign-in"};
        return part<ProviderSignInButton>(names[int(provider)]);
    }
    // The strength a tile is drawn with: its blank surface, beside the title, over a backdrop no tile
    // colour is near, against its surface colour there.
    static qreal drawnOpacity(ProviderSignInButton& tile)
    {
        const QColor backdrop(255, 0, 0);
        QImage image(tile.size(), QImage::Format_ARGB32);
        image.fill(backdrop);
        // DrawChildren without DrawWindowBackground keeps the widget from filling its own
        // background first, so the red stays visible through a translucent tile.
        tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor pixel = image.pixelColor(tile.width() - 30, tile.height() / 2);
        const QColor surface = Palette::surface(appearanceOf(&tile));
        const auto distance = [&backdrop](const QColor& color) {
            return std::abs(backdrop.red() - color.red()) + std::abs(backdrop.green() - color.green()) +
                   std::abs(backdrop.blue() - color.blue());
        };
        // The sums are integers, so one side is converted before the division; otherwise each
        // result below full strength would be cut to 0.
        return qreal(distance(pixel)) / distance(surface);
    }
    // A sign-in through a provider runs: its tile shows the spinner.
    bool anyProviderSpins() const
    {
        return find<ActivitySpinner>(providerButton(Provider::apple), QStringLiteral("providerSpinner"))->isVisible() ||
               find<ActivitySpinner>(providerButton(Provider::google), QStringLiteral("providerSpinner"))->isVisible();
    }
    QWidget* signInChoices() const { return part("account-choices"); }
    KitLabel* signInHeader() const { return part<KitLabel>("account-header"); }
    PageHeading* accountHeading() const { return part<PageHeading>("account-heading"); }
    Card* accountSummary() const { return part<Card>("account-summary"); }
    LinkButton* privacyLink() const { return part<LinkButton>("account-privacy"); }
    LinkButton* termsLink() const { return part<LinkButton>("account-terms"); }
    KitLabel* accountLabel() const { return part<KitLabel>("account-label"); }
    // The sheet's parts.
    template <typename T = QWidget>
    T* sheetPart(const char* name) const
    {
        return find<T>(form(), QString::fromLatin1(name));
    }
    MacField* emailField() const { return sheetPart<MacField>("account-email-field"); }
    MacField* passwordField() const { return sheetPart<MacField>("account-password-field"); }
    MacField* codeField() const { return sheetPart<MacField>("account-code-field"); }
    QWidget* passwordRule() const { return sheetPart("account-password-rule"); }
    KitLabel* inboxHint() const { return sheetPart<KitLabel>("account-inbox-hint"); }
    QWidget* codeRow() const { return sheetPart("account-code-row"); }
    ActionButton* codeButton() const { return sheetPart<ActionButton>("account-send-code"); }
    // A code request runs: the code button says so.
    bool sendingCode() const { return codeButton()->text() == QStringLiteral("Sending…"); }
    ActionButton* submitButton() const { return sheetPart<ActionButton>("account-submit"); }
    ActivitySpinner* submitSpinner() const { return sheetPart<ActivitySpinner>("account-submit-spinner"); }
    LinkButton* firstLink() const { return sheetPart<LinkButton>("account-first-link"); }
    LinkButton* secondLink() const { return sheetPart<LinkButton>("account-second-link"); }
    KitLabel* titleLabel() const { return sheetPart<KitLabel>("account-sheet-title"); }
    SymbolButton* closeButton() const { return sheetPart<SymbolButton>("account-close"); }
    WrappingLabel* messageLabel() const { return sheetPart<WrappingLabel>("account-message"); }

    // Types into a field as the user does; what no key of the test keyboard gives (an emoji) is entered
    // as an input method enters it.
    static void type(MacField* field, const QString& text)
    {
        QLineEdit* input = inputOf(*field);
        input->setFocus();
        input->selectAll();
        // The test looks at UTF-16 units, and an emoji's surrogates lie far above 128. One such
        // unit sends the whole text through insert(), which also replaces the selection.
        const bool keys = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (keys) {
            QTest::keyClicks(input, text);
        } else {
            input->insert(text);
        }
    }

    void pressSendCode() { QTest::mouseClick(codeButton(), Qt::LeftButton); }

    // Without a request to the path, or with a body that is not a JSON object, the result is an
    // empty object. A missing request then shows up as a failed comparison and not as a crash on
    // an empty list.
    QJsonObject lastBody(const QString& path) const
    {
        const auto sent = requestsTo("POST", path);
        return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
    }

    // Moves virtual time on one second and lets the countdown's step land.
    void tick()
    {
        clock->advance(1s);
        QCoreApplication::processEvents();
    }

    // Takes one picture in the appearance that is set at the moment, and returns it so that a test
    // can probe its pixels; shots() takes the light and dark pair and returns nothing.
    QImage shot(QWidget& widget, const QString& name)
    {
        const Appearance appearance = KitEnvironment::current().appearance();
        return takeScreenshot(widget, name, Palette::pageBackground(appearance));
    }
    void shots(QWidget& widget, const QString& name)
    {
        screenshotsInLightAndDark(widget, *source, name, [](bool dark) {
            return Palette::pageBackground(dark ? Appearance::dark : Appearance::light);
        });
    }

    // Declared before the environment, which is built from it, since members are initialised in
    // the order of their declaration. The fixture keeps its own share so that tests can switch the
    // scheme later.
    std::shared_ptr<FixedAppearanceSource> source = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{source, clock};
    QWidget* window = nullptr;
    AccountView* view = nullptr;
};

TEST_F(AccountViewTest, SignedOutItOffersTheThreeWaysInAndSignedInItShowsTheAccount)
{
    open();
    EXPECT_TRUE(signInHeader()->isVisible());
    EXPECT_EQ(signInHeader()->text(), QStringLiteral("Sign in to Quibrel"));
    EXPECT_FALSE(accountHeading()->isVisible());
    EXPECT_FALSE(accountSummary()->isVisible());
    const std::array order{Provider::apple, Provider::google, Provider::email};
    const std::array titles{"Continue with Apple", "Continue with Google", "Continue with Email"};
    // Starts below zero so that a first tile at y = 0 still counts as lower than the one before
    // it.
    int lastTop = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ProviderSignInButton* button = providerButton(order[i]);
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(button->height(), 48);
        EXPECT_GT(button->y(), lastTop);
        lastTop = button->y();
    }
    // The links under them, centred.
    const QRect privacy = privacyLink()->geometry().united(termsLink()->geometry());
    EXPECT_NEAR(privacyLink()->parentWidget()->mapTo(view, privacy.center()).x(), view->width() / 2, 3);
    EXPECT_GT(privacyLink()->mapTo(view, QPoint()).y(), providerButton(Provider::email)->y());
    shots(*window, QStringLiteral("account-signed-out"));

    // The sign-in happens with the screen already open, so the checks that follow also cover the
    // change from the signed-out to the signed-in layout in a live view.
    serveSignIn();
    // The address is long enough not to fit on its line, which the check for the ellipsis below
    // depends on. A shorter one would be shown whole.
    awaitTask(model->account()->signInWithEmail(
        QStringLiteral("ada.lovelace.with.a.rather.long.address@analytical-engine.example"), QStringLiteral("secret")));
    ASSERT_EQ(model->account()->userID(), user);
    QCoreApplication::processEvents();
    EXPECT_FALSE(signInHeader()->isVisible());
    EXPECT_EQ(accountHeading()->titleLabel()->text(), QStringLiteral("Account"));
    EXPECT_TRUE(accountSummary()->isVisible());
    EXPECT_FALSE(signInChoices()->isVisible());
    // One line, cut in the middle.
    const QString shown = accountLabel()->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ada."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".example"))) << shown.toStdString();
    EXPECT_EQ(privacyLink()->mapTo(view, QPoint()).x(), 3) << "leading, inside the row's padding";
    shots(*window, QStringLiteral("account-signed-in"));
}

TEST_F(AccountViewTest, WhileADictationListensTheProvidersAreOffAndDoNothing)
{
    // These settings and the session are written before open(), because the model takes them up
    // when it starts. Set afterwards, they would leave the test with a signed-out user.
    settings->setValue(AppModel::inputGuideKey(user), true);
    settings->setValue(QStringLiteral("accountIsGuest"), false);
    storeSession();
    open();
    ASSERT_EQ(model->account()->userID(), user);
    model->dictation()->startDictation(false);
    ASSERT_TRUE(settleWithin([this] { return model->dictation()->phase() == DictationPhase::listening; }));

    EXPECT_FALSE(signInChoices()->isEnabled());
    // The count is taken just before the click and compared with itself afterwards, so windows
    // shown earlier, for instance by the dictation, do not matter.
    const int shown = windowsShown;
    QTest::mouseClick(providerButton(Provider::apple), Qt::LeftButton, {}, QPoint(40, 24));
    EXPECT_FALSE(anyProviderSpins());
    EXPECT_EQ(windowsShown, shown) << "no sign-in began";
    for (const Provider provider : {Provider::apple, Provider::google, Provider::email}) {
        // Checks the drawing apart from the enabled state: a disabled tile has to look disabled,
        // and the e-mail tile fades with the two providers.
        EXPECT_NEAR(drawnOpacity(*providerButton(provider)), 0.5, 0.02);
    }
    model->dictation()->resetDictation();
}

TEST_F(AccountViewTest, WhileLiveTranslationRunsTheTilesAreDrawnAtHalfStrengthAndClicksDoNothing)
{
    open();
    ASSERT_TRUE(startTranslation());
    QCoreApplication::processEvents();
    EXPECT_FALSE(signInChoices()->isEnabled());
    // The picture is taken once, before the clicks, and the hairline of all three tiles is probed
    // in it.
    const QImage image = shot(*window, QStringLiteral("account-buttons-disabled"));
    const QColor page = Palette::pageBackground(Appearance::light);
    for (const Provider provider : {Provider::apple, Provider::google, Provider::email}) {
        ProviderSignInButton* button = providerButton(provider);
        EXPECT_NEAR(drawnOpacity(*button), 0.5, 0.02);
        // The hairline is drawn at half its strength over the page.
        const QPoint top = button->mapTo(window, QPoint(button->width() - 40, 0));
        // At full strength the hairline is the primary ink at 7 percent over the tile's surface.
        // At half strength over the page each channel is the mean of that colour and the page: an
        // edge of 0.90 on a page of 1.00 has to come out as 0.95.
        const QColor edge = over(Palette::primary(Appearance::light, 0.07), Palette::surface(Appearance::light));
        EXPECT_TRUE(pixelNear(image, top.x(), top.y(),
                              QColor::fromRgbF(float((edge.redF() + page.redF()) / 2),
                                               float((edge.greenF() + page.greenF()) / 2),
                                               float((edge.blueF() + page.blueF()) / 2)),
                              2));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 24));
    }
    EXPECT_FALSE(anyProviderSpins());
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(windowsShown, 0);
}

TEST_F(AccountViewTest, DuringAnAppleSignInOnlyAppleSpinsAtFullStrengthUntilTheModelReturns)
{
    // Set before the click, so that the sign-in gets as far as waiting on the browser and stays
    // there. The busy state then lasts until the test cancels it.
    providerBrowserOpens = true;
    open();
    QTest::mouseClick(providerButton(Provider::apple), Qt::LeftButton, {}, QPoint(40, 24));
    ASSERT_TRUE(find<ActivitySpinner>(providerButton(Provider::apple), QStringLiteral("providerSpinner"))->isVisible());
    // The model has to be busy along with the spinner, otherwise the later check that it is free
    // again would prove nothing.
    ASSERT_TRUE(model->account()->accountBusy());
    QCoreApplication::processEvents();

    ProviderSignInButton* apple = providerButton(Provider::apple);
    EXPECT_TRUE(find<ActivitySpinner>(apple, QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_FALSE(
        find<ActivitySpinner>(providerButton(Provider::google), QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_FALSE(
        find<ActivitySpinner>(providerButton(Provider::email), QStringLiteral("providerSpinner"))->isVisible());
    // The tile that is running keeps its full strength although a sign-in is under way, and the
    // others fade. That tells the user which choice is being carried out.
    EXPECT_NEAR(drawnOpacity(*apple), 1.0, 0.02);
    EXPECT_NEAR(drawnOpacity(*providerButton(Provider::google)), 0.5, 0.02);
    EXPECT_EQ(apple->accessibleName(), QStringLiteral("Continue with Apple"));
    shots(*window, QStringLiteral("account-apple-busy"));

    // The user gives up in the browser: the sign-in ends as cancelled, and says nothing.
    providerLogin->cancel();
    ASSERT_TRUE(serveUntil([this] { return !anyProviderSpins(); }));
    EXPECT_FALSE(find<ActivitySpinner>(apple, QStringLiteral("providerSpinner"))->isVisible());
    EXPECT_FALSE(model->account()->accountBusy());
    // A cancelled sign-in is the user's own decision and not a failure, so no message may be left
    // behind.
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_NEAR(drawnOpacity(*apple), 1.0, 0.02);
}

// The password rule counts what a reader sees as one character: a family emoji is one.
struct RuleCase
{
    const char* name;
    QString password;
    const char* symbol;
};

class AccountPasswordRule : public AccountViewTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(AccountPasswordRule, TheRuleCountsGraphemesAndNeverHoldsBackTheSubmit)
{
    open();
    openSheet(Mode::register_);
    type(emailField(), QStringLiteral("a@b.c"));
    type(codeField(), QStringLiteral("123456"));
    type(passwordField(), GetParam().password);
    // Makes sure the whole text arrived unchanged, joiners included, before the rule is judged on
    // it.
    ASSERT_EQ(view->password(), GetParam().password);

    EXPECT_TRUE(passwordRule()->isVisible());
    // One symbol shows, drawn in the accent once the rule is met, else in the secondary ink: its
    // most opaque pixel, drawn on nothing, has that colour.
    QList<SymbolView*> shown;
    // Both states may have a symbol widget of their own, so the visible ones are collected and
    // exactly one is required.
    for (SymbolView* symbol : passwordRule()->findChildren<SymbolView*>()) {
        if (symbol->isVisible()) {
            shown.append(symbol);
        }
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->symbol(), QString::fromUtf8(GetParam().symbol));
    QImage drawn(shown[0]->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    shown[0]->render(&drawn, {}, {}, QWidget::DrawChildren);
    // The search starts from a fully transparent colour. If the symbol drew nothing, the alpha
    // stays 0 and the check further down fails.
    QColor ink(Qt::transparent);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Pixels on an edge are covered only in part and have a lower alpha, where rounding
            // shifts the colour most. The most opaque pixel gives the truest reading of the ink.
            if (drawn.pixelColor(x, y).alpha() > ink.alpha()) {
                ink = drawn.pixelColor(x, y);
            }
        }
    }
    // One side is a std::string, so the texts are compared; two plain character pointers would
    // compare by address.
    const bool met = GetParam().symbol == std::string("checkmark.circle.fill");
    const QColor expected = met ? Palette::accent(Appearance::light) : Palette::secondary(Appearance::light);
    EXPECT_NEAR(ink.red(), expected.red(), 3);
    EXPECT_NEAR(ink.green(), expected.green(), 3);
    EXPECT_NEAR(ink.blue(), expected.blue(), 3);
    // A thin ring never covers a whole pixel: it is at most as opaque as its colour.
    EXPECT_GT(ink.alpha(), 0);
    EXPECT_LE(ink.alpha(), expected.alpha() + 3);
    // The rule informs but does not block: the button is enabled for the seven-character passwords
    // as well, because address, password and code are all filled in.
    EXPECT_TRUE(submitButton()->isEnabled());
    EXPECT_EQ(passwordField()->contentType(), MacField::ContentType::newPassword);
    shots(*form(), QStringLiteral("account-sheet-register-") + QString::fromUtf8(GetParam().name));
}

// The family is one grapheme made of five code points, or eight UTF-16 units. "abcdefg" with it
// counts 7 + 1 = 8 and meets the rule. "abcdef" with it counts 6 + 1 = 7 and does not, although it
// has 11 code points and 14 units, so a count by either of those would wrongly pass it.
INSTANTIATE_TEST_SUITE_P(Passwords, AccountPasswordRule,
                         ::testing::Values(RuleCase{"seven", QStringLiteral("abcdefg"), "circle"},
                                           RuleCase{"eightWithAFamily",
                                                    QStringLiteral("abcdefg") +
                                                        QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                                                    "checkmark.circle.fill"},
                                           RuleCase{"sevenWithAFamily",
                                                    QStringLiteral("abcdef") +
                                                        QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                                                    "circle"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountViewTest, SignInModeShowsNoRuleNoCodeRowAndNoHint)
{
    open();
    openSheet();
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Sign in with email"));
    EXPECT_FALSE(passwordRule()->isVisible());
    EXPECT_FALSE(codeRow()->isVisible());
    EXPECT_FALSE(inboxHint()->isVisible());
    EXPECT_EQ(submitButton()->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(firstLink()->text(), QStringLiteral("Create an account"));
    EXPECT_EQ(secondLink()->text(), QStringLiteral("Forgot password?"));
    EXPECT_EQ(passwordField()->contentType(), MacField::ContentType::password);
    EXPECT_EQ(form()->width(), 440);
    EXPECT_TRUE(form()->isModal());
    // The sheet blocks its own window and not the whole application.
    EXPECT_EQ(form()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(inputOf(*emailField())->hasFocus());
    shots(*form(), QStringLiteral("account-sheet-sign-in"));
}

TEST_F(AccountViewTest, ACodeRequestCountsDownFromSixtyOnTheClockWithTheAddressTrimmed)
{
    Reply sent = Reply::json(R"({"data":{}})");
    // The delay keeps the request under way long enough for the state during sending to be checked
    // and photographed.
    sent.delay = 100ms;
    service.on("POST", sendCodePath, sent);
    // Created before the screen opens, so the search for the address at the end covers the log of
    // the whole test.
    const LogCapture logs;
    open();
    openSheet(Mode::register_);
    // Pasted with a space before and a line break after.
    view->setEmail(QStringLiteral(" a@b.c\n"));
    ASSERT_TRUE(codeButton()->isEnabled());
    EXPECT_EQ(codeButton()->text(), QStringLiteral("Send code"));

    pressSendCode();
    // These checks come straight after the click and before the screenshots, which spin the event
    // loop and could let the reply in.
    EXPECT_EQ(codeButton()->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(codeButton()->isEnabled());
    EXPECT_FALSE(emailField()->isEnabled());
    EXPECT_FALSE(firstLink()->isEnabled());
    EXPECT_FALSE(closeButton()->isEnabled());
    shots(*form(), QStringLiteral("account-sheet-sending"));
    ASSERT_TRUE(serveUntil([this] { return !sendingCode(); }));

    EXPECT_EQ(lastBody(sendCodePath).value(QStringLiteral("email")).toString(), QStringLiteral("a@b.c"));
    EXPECT_EQ(view->cooldown(), 60);
    EXPECT_EQ(codeButton()->text(), QStringLiteral("Resend in 60s"));
    EXPECT_FALSE(codeButton()->isEnabled());
    EXPECT_TRUE(inboxHint()->isVisible());
    EXPECT_EQ(inboxHint()->text(), QStringLiteral("Check your inbox for the verification code."));
    // A sent code is reported by the hint beside the countdown and not through the model's
    // message, which stays empty.
    EXPECT_EQ(model->message(), std::nullopt);
    shots(*form(), QStringLiteral("account-sheet-countdown"));

    // Fifty-nine ticks lead from 60 down to 1, each checked on its own, so a skipped or doubled
    // step fails at the second where it happens. The tick after the loop is the sixtieth and frees
    // the button.
    for (int left = 59; left >= 1; --left) {
        tick();
        ASSERT_EQ(view->cooldown(), left);
        ASSERT_EQ(codeButton()->text(), QStringLiteral("Resend in %1s").arg(left));
        ASSERT_TRUE(inboxHint()->isVisible());
    }
    tick();
    EXPECT_EQ(view->cooldown(), 0);
    EXPECT_EQ(codeButton()->text(), QStringLiteral("Send code"));
    EXPECT_TRUE(codeButton()->isEnabled());
    EXPECT_FALSE(inboxHint()->isVisible());
    // One more second must not take the count below zero, and reaching zero must not send another
    // code by itself.
    tick();
    EXPECT_EQ(view->cooldown(), 0);
    EXPECT_EQ(requestCount("POST", sendCodePath), 1);
    for (const LogCapture::Entry& entry : logs.entries()) {
        EXPECT_FALSE(entry.message.contains(QStringLiteral("a@b.c"))) << entry.message.toStdString();
    }
}

TEST_F(AccountViewTest, TheCountdownRunsOnlyWhileTheScreenIsShownAndANewCodeStartsItAgain)
{
    service.on("POST", sendCodePath, Reply::json(R"({"data":{}})"));
    open();
    openSheet(Mode::register_);
    view->setEmail(QStringLiteral("a@b.c"));
    pressSendCode();
    ASSERT_TRUE(serveUntil([this] { return view->cooldown() == 60; }));
    for (int i = 0; i < 10; ++i) {
        tick();
    }
    ASSERT_EQ(view->cooldown(), 50);

    // The sheet is closed first, then the window is hidden. Once the window is back the count goes
    // on with the sheet still closed, so it depends on the screen being shown and not on the
    // sheet.
    view->closeEmailForm();
    window->hide();
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    EXPECT_EQ(view->cooldown(), 50) << "nothing counts while the screen is away";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The five seconds spent hidden are not made up for: the count goes from 50 to 49 and not to
    // 44.
    tick();
    EXPECT_EQ(view->cooldown(), 49);

    // Another code (once the count allows it) starts the count at 60 again, with one task counting.
    for (int i = 0; i < 49; ++i) {
        tick();
    }
    ASSERT_EQ(view->cooldown(), 0);
    // The address survived the closing of the sheet, so a new code can be asked for without typing
    // it again.
    openSheet(Mode::register_);
    pressSendCode();
    ASSERT_TRUE(serveUntil([this] { return view->cooldown() == 60; }));
    // A single tick tells one counter from two: if the first count were still running beside the
    // new one, the result would be 58.
    tick();
    EXPECT_EQ(view->cooldown(), 59);
}

// A refused code request: its error shows, and the user can ask again at once.
struct CodeFailureCase
{
    const char* name;
    Mode mode;
    QString path;
    Reply reply;
    QString message;
};

class AccountCodeFailures : public AccountViewTest, public ::testing::WithParamInterface<CodeFailureCase>
{
};

TEST_P(AccountCodeFailures, TheErrorShowsAndSendCodeIsAvailableAtOnce)
{
    service.on("POST", GetParam().path, GetParam().reply);
    open();
    openSheet(GetParam().mode);
    type(emailField(), QStringLiteral("a@b.c"));
    pressSendCode();
    ASSERT_TRUE(serveUntil([this] { return !sendingCode(); }));

    EXPECT_EQ(model->message(), GetParam().message);
    EXPECT_TRUE(messageLabel()->isVisible());
    EXPECT_EQ(messageLabel()->text(), GetParam().message);
    // Plain text keeps the label from reading markup in a message as formatting. The refused reset
    // sends a code with tags in it to go with this check.
    EXPECT_EQ(messageLabel()->textFormat(), Qt::PlainText);
    // The countdown starts on success alone. After a refusal it stays at 0, which is what leaves
    // the button free for another try.
    EXPECT_EQ(view->cooldown(), 0);
    EXPECT_EQ(codeButton()->text(), QStringLiteral("Send code"));
    EXPECT_TRUE(codeButton()->isEnabled());
    EXPECT_EQ(lastBody(GetParam().path).value(QStringLiteral("email")).toString(), QStringLiteral("a@b.c"));
    shots(*form(), QStringLiteral("account-sheet-error-") + QString::fromUtf8(GetParam().name));
}

// A rate limit has a message of its own, while a code the application does not know falls back to
// the general one. In neither case does the server's code reach the screen.
INSTANTIATE_TEST_SUITE_P(
    Replies, AccountCodeFailures,
    ::testing::Values(CodeFailureCase{"registerTooManyAttempts", Mode::register_, sendCodePath,
                                      Reply::json(R"({"code":"RATE_LIMITED"})", 429),
                                      QStringLiteral("Too many attempts. Please try again shortly.")},
                      CodeFailureCase{"resetRefused", Mode::reset, resetRequestPath,
                                      Reply::json(R"({"code":"<b>NOPE</b>"})", 400),
                                      QStringLiteral("Unable to sign in. Check your details and connection.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountViewTest, AConfirmedResetReturnsToSignInWithTheAddressKept)
{
    service.on("POST", resetRequestPath, Reply::json(R"({"data":{}})"));
    Reply confirmed = Reply::json(R"({"data":{}})");
    confirmed.delay = 100ms;
    service.on("POST", resetConfirmPath, confirmed);
    open();
    openSheet(Mode::reset);
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Reset your password"));
    EXPECT_EQ(find<KitLabel>(passwordField(), QStringLiteral("title"))->text(), QStringLiteral("New password"));
    EXPECT_EQ(submitButton()->text(), QStringLiteral("Reset password"));
    EXPECT_EQ(secondLink()->text(), QStringLiteral("Back to sign in"));

    // Set with white space on both sides, to show two things: the requests carry the trimmed
    // address, and the field still holds exactly this text after the reset.
    view->setEmail(QStringLiteral("\ta@b.c "));
    pressSendCode();
    ASSERT_TRUE(serveUntil([this] { return view->cooldown() == 60; }));
    // The whole body is compared, so a field sent in addition to the address would fail the test.
    EXPECT_EQ(lastBody(resetRequestPath), (QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")}}));
    EXPECT_EQ(requestCount("POST", sendCodePath), 0);

    // The spaces around the password belong to it. Unlike the address, it has to reach the service
    // untrimmed, which is checked on the request's body below.
    type(passwordField(), QStringLiteral(" new secret "));
    type(codeField(), QStringLiteral("654321"));
    // Return in the code field submits as the button does.
    QTest::keyClick(inputOf(*codeField()), Qt::Key_Return);
    // The key event is handled before keyClick() returns, so the busy state can be read at once,
    // while the delayed reply is still to come.
    EXPECT_TRUE(model->account()->accountBusy());
    EXPECT_TRUE(submitSpinner()->isVisible());
    EXPECT_FALSE(submitButton()->isEnabled());
    EXPECT_FALSE(passwordField()->isEnabled());
    // Escape does nothing while it runs. Nothing lets the reply land before the key: the screenshots
    // spin the event loop.
    QTest::keyClick(form(), Qt::Key_Escape);
    EXPECT_TRUE(sheetOpen());
    shots(*form(), QStringLiteral("account-sheet-resetting"));
    ASSERT_TRUE(serveUntil([this] { return !model->account()->accountBusy(); }));

    const QJsonObject body = lastBody(resetConfirmPath);
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.c"));
    EXPECT_EQ(body.value(QStringLiteral("code")).toString(), QStringLiteral("654321"));
    EXPECT_EQ(body.value(QStringLiteral("new_password")).toString(), QStringLiteral(" new secret "));
    EXPECT_TRUE(sheetOpen());
    // A confirmed reset signs nobody in. The sheet stays open in sign-in mode with the address
    // filled in, and password and code are emptied so that the user enters the new password.
    EXPECT_EQ(view->mode(), Mode::signIn);
    EXPECT_EQ(titleLabel()->text(), QStringLiteral("Sign in with email"));
    EXPECT_EQ(messageLabel()->text(), QStringLiteral("Password updated. You can sign in now."));
    EXPECT_EQ(emailField()->text(), QStringLiteral("\ta@b.c "));
    EXPECT_TRUE(passwordField()->text().isEmpty());
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_FALSE(submitSpinner()->isVisible());
    shots(*form(), QStringLiteral("account-sheet-reset-done"));
}

// Signing in from the sheet: a success closes it, a failure keeps it with the address only.
struct SignInCase
{
    const char* name;
    bool accepted;
};

class AccountSignIn : public AccountViewTest, public ::testing::WithParamInterface<SignInCase>
{
};

TEST_P(AccountSignIn, ASuccessClosesTheSheetAndAFailureKeepsItWithPasswordAndCodeEmptied)
{
    open();
    if (GetParam().accepted) {
        serveSignIn();
    } else {
        service.on("POST", loginPath, Reply::json(R"({"code":"INVALID_CREDENTIALS"})", 401));
    }
    openSheet();
    // The leading space is typed on purpose: the request has to carry the address without it,
    // while the view keeps the text as it was entered.
    type(emailField(), QStringLiteral(" ada@example.com"));
    type(passwordField(), QStringLiteral("secret"));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    ASSERT_TRUE(serveUntil([this] { return !model->account()->accountBusy(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(QJsonDocument::fromJson(requestsTo("POST", loginPath).last().body)
                  .object()
                  .value(QStringLiteral("email"))
                  .toString(),
              QStringLiteral("ada@example.com"));
    EXPECT_EQ(sheetOpen(), !GetParam().accepted);
    EXPECT_EQ(sheetOpen(), !GetParam().accepted);
    // Password and code are emptied in both outcomes, so a refused password does not stay in the
    // field and an accepted one is not kept after the sheet has closed.
    EXPECT_TRUE(view->password().isEmpty());
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_EQ(view->email(), QStringLiteral(" ada@example.com"));
    if (GetParam().accepted) {
        EXPECT_EQ(model->account()->userID(), user);
        EXPECT_FALSE(signInChoices()->isVisible());
    } else {
        EXPECT_EQ(messageLabel()->text(), QStringLiteral("Unable to sign in. Check your details and connection."));
        EXPECT_TRUE(passwordField()->text().isEmpty());
        shots(*form(), QStringLiteral("account-sheet-sign-in-failed"));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AccountSignIn,
                         ::testing::Values(SignInCase{"accepted", true}, SignInCase{"refused", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountViewTest, EscapeClosesTheSheetOnlyOnceNoRequestRuns)
{
    // The slow reply leaves time for both attempts to close the sheet while the request is still
    // running.
    Reply slow = Reply::json(R"({"data":{}})");
    slow.delay = 300ms;
    service.on("POST", sendCodePath, slow);
    open();
    openSheet(Mode::register_);
    type(emailField(), QStringLiteral("a@b.c"));
    type(passwordField(), QStringLiteral("secret"));
    pressSendCode();
    ASSERT_TRUE(sendingCode());
    QTest::keyClick(form(), Qt::Key_Escape);
    // reject() is called directly as well, because the dialog can be dismissed by other ways than
    // the key, and the hold has to apply to them too.
    form()->reject();
    EXPECT_TRUE(sheetOpen()) << "a running request holds the sheet";
    EXPECT_TRUE(sheetOpen());
    // The password is still there, which shows that the refused close did not run any of the
    // clearing that belongs to a real one.
    EXPECT_EQ(view->password(), QStringLiteral("secret"));

    ASSERT_TRUE(serveUntil([this] { return !sendingCode(); }));
    QTest::keyClick(form(), Qt::Key_Escape);
    EXPECT_FALSE(sheetOpen());
    EXPECT_FALSE(sheetOpen());
    EXPECT_TRUE(view->password().isEmpty());
    EXPECT_EQ(view->email(), QStringLiteral("a@b.c"));
}

TEST_F(AccountViewTest, ClosingAndReopeningKeepsTheAddressAndStartsInSignInMode)
{
    open();
    fillRegisterForm();

    QTest::keyClick(form(), Qt::Key_Escape);
    ASSERT_TRUE(serveUntil([this] { return !sheetOpen(); }));
    EXPECT_FALSE(sheetOpen());
    EXPECT_TRUE(view->password().isEmpty());
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_EQ(view->mode(), Mode::register_) << "the mode stays until the sheet opens again";

    // Opening in the default mode also checks, inside openSheet(), that registration has given way
    // to sign-in. The message set by fillRegisterForm() has to be gone as well.
    openSheet();
    EXPECT_EQ(emailField()->text(), QStringLiteral("a@b.c"));
    EXPECT_TRUE(passwordField()->text().isEmpty());
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_FALSE(messageLabel()->isVisible());

    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(closeButton()->accessibleName(), QStringLiteral("Close"));
}

TEST_F(AccountViewTest, SwitchingFromRegisterToResetKeepsAddressAndPasswordAndClearsCodeAndMessage)
{
    open();
    fillRegisterForm();
    // In registration the second link leads to the reset. From there the first link goes back to
    // registration, and from registration the first link goes to sign-in, so the same link has
    // three targets over the sheet's modes.
    QTest::mouseClick(secondLink(), Qt::LeftButton);
    EXPECT_EQ(view->mode(), Mode::reset);
    EXPECT_EQ(view->email(), QStringLiteral("a@b.c"));
    EXPECT_EQ(view->password(), QStringLiteral("secret"));
    EXPECT_TRUE(view->code().isEmpty());
    EXPECT_TRUE(codeField()->text().isEmpty());
    EXPECT_EQ(model->message(), std::nullopt);
    QTest::mouseClick(firstLink(), Qt::LeftButton);
    EXPECT_EQ(view->mode(), Mode::register_);
    QTest::mouseClick(firstLink(), Qt::LeftButton);
    EXPECT_EQ(view->mode(), Mode::signIn);
}

TEST_F(AccountViewTest, SubmitChecksTheTrimmedAddressPasswordAndCode)
{
    open();
    openSheet(Mode::register_);
    // Password and code are valid here, so the address alone has to hold back the submit: trimmed,
    // it is empty.
    view->setEmail(QStringLiteral(" \t\n"));
    view->setPassword(QStringLiteral("secret"));
    view->setCode(QStringLiteral("1"));
    EXPECT_FALSE(view->canSubmit());
    EXPECT_FALSE(view->canSendCode()) << "an address of white space alone";
    EXPECT_FALSE(codeButton()->isEnabled());
    // Calling submit() and pressing Return both bypass the disabled button, so the submit has to
    // check the fields itself before it starts a request.
    view->submit();
    QTest::keyClick(inputOf(*codeField()), Qt::Key_Return);
    EXPECT_FALSE(model->account()->accountBusy());
    view->setEmail(QStringLiteral("a@b.c"));
    // In registration the code is required too. One character is enough to enable the button
    // again, so its length is not judged here.
    view->setCode(QString());
    EXPECT_FALSE(view->canSubmit());
    EXPECT_FALSE(submitButton()->isEnabled());
    view->setCode(QStringLiteral("1"));
    EXPECT_TRUE(submitButton()->isEnabled());
    // Every request the service saw has to be one of these four reads, so an identity request
    // would make the total larger than the sum. How often each read ran does not matter, but a new
    // kind of request made at start has to be added to the sum.
    EXPECT_EQ(service.requestCount(), requestCount("GET", QStringLiteral("/v1/input-capabilities")) +
                                          requestCount("GET", QStringLiteral("/v1/input-preferences")) +
                                          requestCount("GET", QStringLiteral("/v1/input-dictionary")) +
                                          requestCount("GET", QStringLiteral("/v1/input-snippets")))
        << "no identity request";
}

// The legal links open the web site's pages, over https only.
struct LegalCase
{
    const char* name;
    const char* base;
    bool privacy;
    const char* opened;
};

class AccountLegalLinks : public AccountViewTest, public ::testing::WithParamInterface<LegalCase>
{
};

TEST_P(AccountLegalLinks, ALinkOpensItsPageUnderTheSite)
{
    // Set before open(), so that the screen is built with the site's address already in place.
    website = QUrl(QString::fromUtf8(GetParam().base));
    open();
    QTest::mouseClick(GetParam().privacy ? privacyLink() : termsLink(), Qt::LeftButton);
    if (GetParam().opened) {
        EXPECT_EQ(openedURLs, QList<QUrl>{QUrl(QString::fromUtf8(GetParam().opened))});
    } else {
        EXPECT_TRUE(openedURLs.isEmpty());
    }
}

// The base is given once with a trailing slash and once without, and both have to give a path with
// a single slash. The plain http base opens nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Links, AccountLegalLinks,
    ::testing::Values(LegalCase{"privacy", "https://quibrel.example/", true, "https://quibrel.example/privacy-policy"},
                      LegalCase{"terms", "https://quibrel.example", false, "https://quibrel.example/terms-of-use"},
                      LegalCase{"privacyOverHttp", "http://quibrel.example/", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
