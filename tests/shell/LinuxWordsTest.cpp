#include "support/AppModelFixture.h"
#include "support/AppModelTesting.h"
#include "support/FindWidget.h"

#include "core/InputIssue.h"
#include "core/TranslationServiceError.h"
#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "translation/LiveSessionFlow.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/onboarding/WalkthroughSidebar.h"
#include "updates/UpdateError.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// What names another platform rather than this one: its name, the glyphs of its modifier keys and
// of its globe key, the names of those keys, and the places of its settings.
const QRegularExpression otherPlatform(QStringLiteral(R"(\bMac\b|macOS|⌘|⌥|⌃|🌐|\bCommand\b|\bOption\b|)"
                                                      R"(System Settings|System Preferences|Privacy & Security|)"
                                                      R"(Touch ID|iCloud|Spotlight|Apple Pay|Game Center)"));

// Every text a widget shows or reports, its hidden children's included: labels, buttons, pickers'
// rows, fields' placeholders, tooltips, actions, key caps and what the accessibility tree reads.
QStringList textsOf(QWidget& root)
{
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    QStringList texts;
    for (QWidget* widget : std::as_const(widgets)) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription()
              << widget->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        }
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            texts << field->placeholderText();
        }
        if (auto* picker = qobject_cast<QComboBox*>(widget)) {
            for (int row = 0; row < picker->count(); ++row) {
                texts << picker->itemText(row);
            }
        }
        if (auto* key = qobject_cast<KeyCap*>(widget)) {
            texts << key->label();
        }
        for (const QAction* action : widget->actions()) {
            texts << action->text() << action->toolTip();
        }
        if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget)) {
            for (const QAccessible::Text kind :
                 {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
                texts << element->text(kind);
            }
        }
    }
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// The texts of `texts` that name another platform, each with where it was seen.
QStringList foreign(const QString& screen, const QStringList& texts)
{
    QStringList found;
    for (const QString& text : texts) {
        if (otherPlatform.match(text).hasMatch()) {
            found << screen + QStringLiteral(": ") + text;
        }
    }
    return found;
}

// The main window over the central model of fakes, offscreen, walked through every screen it shows.
class LinuxWordsTest : public AppModelFixture
{
public:
    void SetUp() override { environment.install(); }

    // The window's texts now, after its pending layout and deferred work.
    QStringList shown(const QString& screen)
    {
        QCoreApplication::processEvents();
        return foreign(screen, textsOf(*window));
    }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
    std::unique_ptr<MainWindow> window;
};

// No screen of the tour, the sign-in, the voice-input guide, the pages or the settings names the Mac,
// its keys or its settings, whichever shortcut is chosen; nor does the walkthrough's pictured
// settings window, an input issue, the translation's microphone message or the updates' texts.
TEST_F(LinuxWordsTest, NoScreenNamesAnotherPlatform)
{
    start();
    window = std::make_unique<MainWindow>(*model, clock);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QStringList found;

    // The product tour: every page and every demo.
    for (const auto page : {ProductJourney::Page::welcome, ProductJourney::Page::interests,
                            ProductJourney::Page::explore, ProductJourney::Page::ready}) {
        for (const auto demo : ProductJourney::allDemos) {
            AppModelTesting::placeProductJourney(*model, ProductJourney{.page = page, .demo = demo});
            found << shown(QStringLiteral("tour %1/%2").arg(int(page)).arg(int(demo)));
        }
    }
    AppModelTesting::placeProductJourney(*model, std::nullopt);
    found << shown(QStringLiteral("sign-in"));

    openStore();
    for (const ShortcutChoice choice : allShortcutChoices) {
        model->dictation()->setShortcutChoice(choice);
        const QString shortcut = rawValue(choice);
        for (const auto step : InputJourney::allSteps) {
            AppModelTesting::placeInputJourney(*model, InputJourney{.step = step});
            found << shown(QStringLiteral("guide %1 (%2)").arg(int(step)).arg(shortcut));
        }
        AppModelTesting::placeInputJourney(*model, std::nullopt);
        for (const auto page :
             {AppModel::Page::home, AppModel::Page::translation, AppModel::Page::crossApp, AppModel::Page::localVideo,
              AppModel::Page::history, AppModel::Page::inputHistory, AppModel::Page::dictionary,
              AppModel::Page::snippets, AppModel::Page::settings, AppModel::Page::account}) {
            model->setPage(page);
            found << shown(QStringLiteral("page %1 (%2)").arg(int(page)).arg(shortcut));
        }
    }
    // Opened as Ctrl+, opens it.
    find<QAction>(window.get(), QStringLiteral("openSettingsAction"))->trigger();
    auto* settingsWindow = find<SettingsWindow>(window.get(), QStringLiteral("settingsWindow"));
    ASSERT_NE(settingsWindow, nullptr);
    QCoreApplication::processEvents();
    found << foreign(QStringLiteral("settings window"), textsOf(*settingsWindow));

    // What is painted rather than shown in widgets, and the texts the views take from the engines.
    for (const auto& row : WalkthroughSidebar::rows()) {
        found << foreign(QStringLiteral("walkthrough"), {WalkthroughSidebar::label(row)});
    }
    for (const auto kind : InputIssue::allKinds) {
        for (const bool retained : {false, true}) {
            const InputIssue issue(kind, InputIssue::Stage::processing, retained);
            found << foreign(QStringLiteral("issue ") + InputIssue::rawValue(kind),
                             {issue.title(), issue.message(), issue.actionTitle()});
        }
    }
    found << foreign(QStringLiteral("microphone"), {LiveSessionFlow::microphoneDenied().message});
    found << foreign(QStringLiteral("updates"),
                     {UpdateError::framework(UpdateError::notConfigured).localizedDescription});
    EXPECT_EQ(found, QStringList());
}

} // namespace
