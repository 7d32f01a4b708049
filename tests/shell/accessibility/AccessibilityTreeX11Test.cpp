// Every screen as a screen reader meets it: the accessibility tree of the program's windows read over
// the test session's AT-SPI bus, the way Orca reads it, and held against the widgets behind it.
#include "ScreensFixture.h"

#include "shell/ShownScreen.h"

#include "dictation/SidebarPages.h"
#include "shell/DictationPanel.h"
#include "shell/PanelGeometry.h"
#include "support/AppModelTesting.h"
#include "support/BeforeApplication.h"
#include "ui/dictation/FirstClickHostingView.h"
#include "ui/dictation/FloatingBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPointer>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

// After Qt and GoogleTest: its GLib headers define macros those do not expect.
#include <atspi/atspi.h>

namespace {

// The bridge to the bus comes up with the application object, so it is turned on before.
const BeforeApplication accessibilityOn([] { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); });

// One element of the tree as the bus reports it.
struct BusElement
{
    QString path;
    AtspiRole role = ATSPI_ROLE_INVALID;
    QString roleName;
    QString name;
    bool focusable = false;
    bool checkable = false;
    bool checked = false;
};

QString taken(gchar* text)
{
    const QString value = text != nullptr ? QString::fromUtf8(text) : QString();
    g_free(text);
    return value;
}

void collect(AtspiAccessible* node, std::vector<BusElement>& into, int depth)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    BusElement element;
    element.focusable = states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
    element.checkable = states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_CHECKABLE);
    element.checked = states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
    if (states != nullptr) {
        g_object_unref(states);
    }
    // What does not show is not read; below the application, its windows' trees.
    if (depth > 0 && !showing) {
        return;
    }
    element.path = QString::fromUtf8(ATSPI_OBJECT(node)->path);
    element.role = atspi_accessible_get_role(node, nullptr);
    element.roleName = taken(atspi_accessible_get_role_name(node, nullptr));
    element.name = taken(atspi_accessible_get_name(node, nullptr));
    into.push_back(element);
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child != nullptr) {
            collect(child, into, depth + 1);
            g_object_unref(child);
        }
    }
}

// Reads this process's tree from the bus on a thread of its own, while the application's thread
// keeps answering the bus.
std::vector<BusElement> readOwnTree()
{
    std::vector<BusElement> elements;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        atspi_init();
        AtspiAccessible* desktop = atspi_get_desktop(0);
        AtspiAccessible* application = nullptr;
        for (int attempt = 0; attempt < 200 && application == nullptr; ++attempt) {
            const gint count = atspi_accessible_get_child_count(desktop, nullptr);
            for (gint i = 0; i < count && application == nullptr; ++i) {
                AtspiAccessible* candidate = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                if (candidate != nullptr && atspi_accessible_get_process_id(candidate, nullptr) == guint(getpid())) {
                    application = candidate;
                } else if (candidate != nullptr) {
                    g_object_unref(candidate);
                }
            }
            if (application == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (application != nullptr) {
            atspi_accessible_clear_cache(application);
            collect(application, elements, 0);
            g_object_unref(application);
        }
        g_object_unref(desktop);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 90000)) << "the bus answered";
    reader.join();
    return elements;
}

// The widget behind an element of this process, from the object path the bridge gave it.
QObject* objectOf(const BusElement& element)
{
    bool ok = false;
    const auto id = QAccessible::Id(element.path.section(QLatin1Char('/'), -1).toUInt(&ok));
    if (!ok) {
        return nullptr;
    }
    QAccessibleInterface* interface = QAccessible::accessibleInterface(id);
    return interface != nullptr ? interface->object() : nullptr;
}

bool isToggleRole(AtspiRole role)
{
    return role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_RADIO_BUTTON ||
           role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM;
}

std::string describe(const BusElement& element, const QObject* object)
{
    return QStringLiteral("[%1] \"%2\" %3 (%4)")
        .arg(element.roleName, element.name, object != nullptr ? object->objectName() : QString(),
             object != nullptr ? QString::fromLatin1(object->metaObject()->className()) : QString())
        .toStdString();
}

// What a screen reader must find on every screen: every element that takes the focus and every
// button named; no control that acts read as a toggle; every toggle with its state.
void expectReadable(const std::vector<BusElement>& elements, const char* screen)
{
    SCOPED_TRACE(screen);
    int buttons = 0;
    for (const BusElement& element : elements) {
        QObject* object = objectOf(element);
        const auto* button = qobject_cast<const QAbstractButton*>(object);
        if (!element.focusable && button == nullptr) {
            continue;
        }
        const std::string what = describe(element, object);
        EXPECT_FALSE(element.name.trimmed().isEmpty()) << "unnamed: " << what;
        if (button == nullptr) {
            continue;
        }
        ++buttons;
        if (button->isCheckable()) {
            EXPECT_TRUE(isToggleRole(element.role)) << "a toggle read as " << what;
            EXPECT_EQ(element.checked, button->isChecked()) << "the state of " << what;
        } else {
            EXPECT_FALSE(isToggleRole(element.role)) << "an action read as " << what;
        }
    }
    EXPECT_GT(buttons, 0) << "the tree holds the screen's controls";
}

class AccessibilityTreeX11 : public ScreensFixture
{
};

// Signed in, the two columns on every page of the sidebar.
TEST_F(AccessibilityTreeX11, EveryPageOfTheMainWindowReadsRight)
{
    startSignedIn();
    openMainWindow();
    ASSERT_EQ(shownScreen(*window), ShownScreen::columns);
    for (const AppModel::Page page : SidebarPages::pages) {
        model->setPage(page);
        QCoreApplication::processEvents();
        const QByteArray name = SidebarPages::rawValue(page).toUtf8();
        expectReadable(readOwnTree(), name.constData());
        expectThinScrollBars(name.constData());
    }
}

// The full-window screens: the tour, the sign-in screen and the voice-input guide, each with its Back
// control read as a push button.
TEST_F(AccessibilityTreeX11, TheTourTheSignInScreenAndTheGuideReadRight)
{
    settings->remove(QStringLiteral("product.guide.v1"));
    start();
    ASSERT_NE(model->productJourney(), std::nullopt);
    openMainWindow();
    AppModelTesting::placeProductJourney(
        *model, ProductJourney{ProductJourney::Page::explore, ProductJourney::Demo::read, false});
    QCoreApplication::processEvents();
    std::vector<BusElement> tour = readOwnTree();
    expectReadable(tour, "tour");
    const auto back = std::find_if(tour.begin(), tour.end(), [](const BusElement& e) { return e.name == "Back"; });
    ASSERT_NE(back, tour.end());
    EXPECT_EQ(back->role, ATSPI_ROLE_PUSH_BUTTON) << back->roleName.toStdString();

    AppModelTesting::placeProductJourney(*model, std::nullopt);
    ASSERT_EQ(shownScreen(*window), ShownScreen::signIn);
    QCoreApplication::processEvents();
    expectReadable(readOwnTree(), "sign-in");
}

TEST_F(AccessibilityTreeX11, TheGuideReadsRight)
{
    startSignedIn();
    openMainWindow();
    AppModelTesting::placeInputJourney(*model, InputJourney{});
    ASSERT_EQ(shownScreen(*window), ShownScreen::guide);
    QCoreApplication::processEvents();
    expectReadable(readOwnTree(), "guide");
    expectThinScrollBars("guide");
}

TEST_F(AccessibilityTreeX11, TheSettingsWindowReadsRight)
{
    startSignedIn();
    openSettings();
    expectReadable(readOwnTree(), "settings signed in");
    expectThinScrollBars("settings");
}

// The floating bar never takes the focus, but a screen reader still reads its controls: collapsed
// and open.
TEST_F(AccessibilityTreeX11, TheFloatingBarReadsRight)
{
    startSignedIn();
    DictationPanel panel;
    auto* bar = new FloatingBar(model.get());
    panel.setContent(new FirstClickHostingView(bar));
    panel.setGeometry(
        QRect(QPoint(300, 300), PanelGeometry::barSize(model->dictation()->phase(), model->bar()->barCollapsed())));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    expectReadable(readOwnTree(), "bar collapsed");
    model->bar()->setBarHovered(true);
    ASSERT_FALSE(model->bar()->barCollapsed());
    panel.resize(PanelGeometry::barSize(model->dictation()->phase(), model->bar()->barCollapsed()));
    QCoreApplication::processEvents();
    expectReadable(readOwnTree(), "bar open");
}

} // namespace
