// Start on the translation screen and on the media setup over the application's model, whose start
// predicate says no while a dictation listens: both follow it without any other change.
#include "dictation/AppModel.h"
#include "dictation/DictationPhase.h"
#include "support/ScriptedTranslationFlow.h"
#include "translation/TranslationModel.h"
#include "translation/TranslationSessionHost.h"
#include "ui/dictation/DictationViewFixture.h"
#include "ui/kit/ActionButton.h"
#include "ui/translation/MediaSetupView.h"
#include "ui/translation/TranslationView.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TranslationStartDictationTest = DictationViewFixture;

// The button pointer is fetched once and never refreshed, so the three checks see the same widget
// change from enabled to locked and back.
TEST_F(TranslationStartDictationTest, TheStartPageLocksStartWhileADictationListens)
{
    TranslationView view(translations.get(), TranslationFeature::crossApp);
    view.show();
    auto* start = view.findChild<ActionButton*>(QStringLiteral("translation-mode-systemAudio"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isEnabled());

    listen();
    EXPECT_FALSE(start->isEnabled());

    model->dictation()->resetDictation();
    // The reset may take effect after the call returns, so the test first waits until the phase no
    // longer counts as busy. The check below would otherwise depend on timing.
    ASSERT_TRUE(settleWithin([this] { return !isBusy(model->dictation()->phase()); }));
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(TranslationStartDictationTest, TheMediaSetupLocksStartWhileADictationListens)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("talk.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists but stays empty. The test needs a chosen file, not one that plays.
    file.close();
    // Mode and file are put straight into the model through the session host, so the setup page
    // has its file without a file panel or a session.
    TranslationSessionHost(translations.get()).setMode(TranslationMode::media);
    TranslationSessionHost(translations.get()).acceptMediaFile(QUrl::fromLocalFile(path));
    MediaSetupView setup(translations.get());
    setup.show();
    auto* start = setup.findChild<ActionButton*>(QStringLiteral("media-setup-start"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isEnabled());

    listen();
    EXPECT_FALSE(start->isEnabled());

    model->dictation()->resetDictation();
    ASSERT_TRUE(settleWithin([this] { return !isBusy(model->dictation()->phase()); }));
    EXPECT_TRUE(start->isEnabled());
    // Start was only looked at, never clicked, so locking and unlocking it must not have run the
    // flow.
    EXPECT_TRUE(translationFlow->runs.isEmpty());
}

} // namespace
