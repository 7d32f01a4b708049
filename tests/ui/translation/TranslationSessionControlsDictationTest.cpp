/*
 * Checks that the translation start button is disabled while a dictation is busy and enabled again
 * once it ends, on controls that stay open throughout.
 */
#include "ui/translation/TranslationSessionControls.h"

#include "dictation/AppModel.h"
#include "dictation/DictationPhase.h"
#include "support/ScriptedTranslationFlow.h"
#include "translation/TranslationModel.h"
#include "ui/dictation/DictationViewFixture.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

// The controls over the application's model, whose start predicate says no during a dictation.
using TranslationSessionControlsDictationTest = DictationViewFixture;

TEST_F(TranslationSessionControlsDictationTest, StartIsLockedWhileADictationListensAndFreedWhenItEnds)
{
    TranslationSessionControls controls(translations.get());
    controls.show();
    auto* start = controls.findChild<QAbstractButton*>(QStringLiteral("translation-start"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isEnabled());

    listen();
    EXPECT_FALSE(start->isEnabled());

    // The reset may take time to settle, so the phase is polled until it is no longer busy before
    // the button is checked.
    model->dictation()->resetDictation();
    ASSERT_TRUE(settleWithin([this] { return !isBusy(model->dictation()->phase()); }));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(translations->state(), TranslationModel::State::idle);
    // Unlocking the button must not start a translation by itself.
    EXPECT_TRUE(translationFlow->runs.isEmpty());
}

} // namespace
