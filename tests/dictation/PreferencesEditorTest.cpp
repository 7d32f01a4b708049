/*
 * Checks the preferences editor, for the most part inside a whole app model over a fake service,
 * and towards the end on its own beside an account and a host that the test plays. An edit first
 * goes into the signed-in user's stored copy, with a change waiting in the outbox; a
 * synchronisation then sends that change and reads the service's version back. The tests follow
 * this path through the shown cache, the message and the requests counted at the service. The
 * usual order is to set the service's answers, start the model, store a session and open the
 * user's store. Tasks left unawaited on purpose, delayed answers and a store lock held by the test
 * make operations overlap.
 */
#include "support/AppModelFixture.h"

#include "core/InputCoding.h"
#include "core/InputCredentials.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/PreferencesResource.h"
#include "core/UuidText.h"
#include "dictation/InputTextLimit.h"
#include "service/InputAuthentication.h"
#include "store/InputCache.h"
#include "store/InputMutation.h"
#include "store/InputSharedStorage.h"
#include "store/LockFile.h"
#include "support/AwaitTask.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeMicrophonePermission.h"
#include "support/RecordingAccountHost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using Reply = FakeService::Reply;
using namespace std::chrono_literals;
using Pane = DesktopSettings::Pane;

// Base for the tests that work through the whole model. It adds the common way to a signed-in user
// and short access to what the editor shows.
class PreferencesEditorTest : public AppModelFixture
{
protected:
    // Signed in, with a service that takes every change.
    void startSignedIn()
    {
        serveSync();
        start();
        storeSession();
        openStore();
    }

    // Lets the synchronisations that the edits started run to their end.
    bool synchronised()
    {
        // This also holds at once when no synchronisation was started, since the editor is then
        // not busy. A test that must prove a run took place counts requests as well.
        return serveUntil([this] { return !model->preferences()->syncBusy(); });
    }

    // Reads the shown cache at the time of the call, so an expectation after an edit or a
    // synchronisation sees its outcome and not an earlier state.
    const InputPreferences& preferences() const { return model->preferences()->cache().preferences.preferences; }
};

// One of the two language lists, given as pointers to members so that a single test body can
// toggle a code in either list and read the list back.
struct ListCase
{
    const char* name;
    QCoro::Task<void> (PreferencesEditor::*toggle)(QString);
    QStringList InputPreferences::*list;
    // The number of codes at which the list is full and a new one is refused.
    qsizetype room;
};

class PreferencesEditorLanguageLists : public PreferencesEditorTest, public ::testing::WithParamInterface<ListCase>
{
};

// A full list takes no new code, yet the preferences are still saved and synchronised; a code that
// is present leaves, every copy of it.
TEST_P(PreferencesEditorLanguageLists, AcceptCodesUpToTheirRoomThenRefuseButStillSynchronise)
{
    startSignedIn();
    const ListCase& list = GetParam();
    // Eight codes are more than either list holds, so the loop below ends because the list is full
    // and not for want of codes. The code tried afterwards is not among them, or toggling it could
    // remove it instead of being refused.
    const QStringList codes{"en", "de", "fr", "es", "it", "pt", "nl", "sv"};
    // Begins with what the list already holds, since default codes take up room too. A code that
    // is already there is passed over in the loop, because toggling it would take it out.
    QStringList expected = preferences().*list.list;
    for (const QString& code : codes) {
        if (expected.size() == list.room) {
            break;
        }
        if (!expected.contains(code)) {
            awaitTask((model->preferences()->*list.toggle)(code));
            expected.append(code);
        }
    }
    ASSERT_EQ(preferences().*list.list, expected);
    ASSERT_TRUE(synchronised());
    // Counted once the earlier edits have synchronised, so that one further check can come only
    // from the refused code.
    const qsizetype checks = capabilityChecks();

    awaitTask((model->preferences()->*list.toggle)(QStringLiteral("ko")));
    EXPECT_EQ(preferences().*list.list, expected);
    // Asks for a new check as well as for an idle editor: being idle alone would also be true if
    // the refused code had started nothing.
    ASSERT_TRUE(settle([&] { return capabilityChecks() == checks + 1 && !model->preferences()->syncBusy(); }))
        << "a refused code still synchronises";

    // Removal must work on a full list, where adding is refused. The first code goes and the
    // others keep their order.
    awaitTask((model->preferences()->*list.toggle)(expected.first()));
    expected.removeFirst();
    EXPECT_EQ(preferences().*list.list, expected);
    EXPECT_TRUE(synchronised());
}

// A list the service stored with a code twice (another client wrote it so) loses every copy of the
// code at one toggle.
TEST_P(PreferencesEditorLanguageLists, ACodeStoredTwiceLeavesWithAllItsCopies)
{
    const ListCase& list = GetParam();
    // The general answers come first and the doubled list is put in after them, so that the
    // refresh below reads the list this test needs.
    serveSync();
    PreferencesResource stored;
    stored.revision = 1;
    stored.preferences.*list.list = QStringList{"de", "fr", "de"};
    // The resource goes through the program's own encoder, so the answer has the field names and
    // the form that the client reads, without a second copy of that format here.
    service.enqueue("GET", QStringLiteral("/v1/input-preferences"),
                    Reply::json(dataEnvelope(InputCoding::makeEncoder().encodeValue(stored))));
    start();
    storeSession();
    openStore();
    awaitTask(model->preferences()->refreshCapabilities());
    // Shows that reading the list did not already drop the second copy. If it had, the toggle
    // below would prove nothing about duplicates.
    ASSERT_EQ(preferences().*list.list, (QStringList{"de", "fr", "de"}));

    awaitTask((model->preferences()->*list.toggle)(QStringLiteral("de")));
    EXPECT_EQ(preferences().*list.list, QStringList{"fr"});
}

// The hints hold three codes and the favourites six. The names given here become the last part of
// the test names.
INSTANTIATE_TEST_SUITE_P(Lists, PreferencesEditorLanguageLists,
                         ::testing::Values(ListCase{"hints", &PreferencesEditor::toggleInputLanguageHint,
                                                    &InputPreferences::inputLanguageHints, 3},
                                           ListCase{"favourites", &PreferencesEditor::toggleFavoriteLanguage,
                                                    &InputPreferences::favoriteLanguages, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesEditorTest, AHintsChangeGoesToTheServiceAtTheNextSynchronisation)
{
    startSignedIn();
    awaitTask(model->preferences()->toggleInputLanguageHint(QStringLiteral("de")));
    // Waits for exactly one PATCH, which also makes sure that the expectation inside the loop
    // below is reached; the reads of the same synchronisation are passed over there.
    ASSERT_TRUE(settle([this] { return requestCount("PATCH", QStringLiteral("/v1/input-preferences")) == 1; }));
    for (const FakeService::Request& request : service.requests()) {
        if (request.method == "PATCH") {
            EXPECT_EQ(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("input_language_hints")),
                      QJsonArray{QStringLiteral("de")});
        }
    }
}

// Quick edits in a row each build on the one before, even before its save has returned.
TEST_F(PreferencesEditorTest, EditsInARowKeepEachOther)
{
    startSignedIn();
    // QCoro tasks begin to run when they are called, so all three edits are under way before the
    // first is awaited. If each started from the last saved preferences, the edit of "fr" would
    // not know of "de", and the later save would wipe it out.
    auto first = model->preferences()->toggleInputLanguageHint(QStringLiteral("de"));
    auto second = model->preferences()->toggleInputLanguageHint(QStringLiteral("fr"));
    // Changes another field than the two before it, because a save writes the preferences as a
    // whole and could put back an older list of hints.
    auto third = model->preferences()->setCustomPrompt(QStringLiteral("Short sentences."));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    EXPECT_EQ(preferences().inputLanguageHints, (QStringList{"de", "fr"}));
    EXPECT_EQ(preferences().customPrompt, QStringLiteral("Short sentences."));
}

// An edit saved while a synchronisation waits for its last answer is newer than the copy that
// synchronisation read: it stays shown when the synchronisation ends, so the next edit builds on it.
TEST_F(PreferencesEditorTest, AnEditDuringASynchronisationOutlivesItsEnd)
{
    startSignedIn();
    ASSERT_TRUE(synchronised());
    Reply capabilities = Reply::json(R"({"data":{"enabled":true}})");
    // The delay holds the synchronisation open at its last request, leaving half a second in which
    // to make the edit.
    capabilities.delay = 500ms;
    service.on("GET", QStringLiteral("/v1/input-capabilities"), capabilities);
    const qsizetype checks = capabilityChecks();
    auto synchronising = model->preferences()->refreshCapabilities();
    // Once the service has received the request for the capabilities, the run has already read the
    // preferences. An edit made from here on is therefore newer than the copy the run holds.
    ASSERT_TRUE(serveUntil([&] { return capabilityChecks() == checks + 1; }));

    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    ASSERT_EQ(preferences().output.language.tag, std::optional<QString>(QStringLiteral("de")));
    // Lets the older run finish after the edit. If its end put the copy it had read on show, the
    // language would fall back here.
    awaitTask(std::move(synchronising));
    EXPECT_EQ(preferences().output.language.tag, std::optional<QString>(QStringLiteral("de")));

    // A second edit to another field tells whether the newer preferences were really its basis:
    // built on the run's older copy, it would save the hint and lose the output language again.
    awaitTask(model->preferences()->toggleInputLanguageHint(QStringLiteral("fr")));
    ASSERT_TRUE(synchronised());
    EXPECT_EQ(preferences().output.language.tag, std::optional<QString>(QStringLiteral("de")));
    EXPECT_EQ(preferences().inputLanguageHints, QStringList{"fr"});
}

// Wraps an edit so that it fits the table of late saves. The editor's own tasks differ in their
// result, since saving a word or a snippet yields a bool and toggling yields nothing; the wrappers
// drop the result and share one signature.
QCoro::Task<void> toggleHint(AppModel& model)
{
    auto toggling = model.preferences()->toggleInputLanguageHint(QStringLiteral("de"));
    co_await toggling;
}

// The word's bool is not passed on: the test judges the save by what the two accounts' stores
// hold.
QCoro::Task<void> addWord(AppModel& model)
{
    auto saving = model.preferences()->saveDictionaryEntry(QStringLiteral("Quibrel"));
    co_await saving;
}

// The third kind of edit, so that preferences, dictionary and snippets are each tried with a save
// that ends late.
QCoro::Task<void> addSnippet(AppModel& model)
{
    auto saving = model.preferences()->saveSnippet(QStringLiteral("sig"), QStringLiteral("Best regards"));
    co_await saving;
}

// One kind of edit, begun for the first account and finished after the second has signed in.
struct LateSave
{
    const char* name;
    QCoro::Task<void> (*edit)(AppModel&);
};

class PreferencesEditorLateSaves : public PreferencesEditorTest, public ::testing::WithParamInterface<LateSave>
{
};

// A save that ends after another account signed in keeps the edit in its own account's store, and
// the model goes on showing the account now signed in.
TEST_P(PreferencesEditorLateSaves, ASaveEndingAfterAnotherAccountSignedInIsNotShown)
{
    startSignedIn();
    // The first account's store held by another process: the save waits for it.
    const InputSharedStorage first(user, storeRoot.path(), *clock);
    // The test takes the lock file that guards the store, through a handle of its own, and so
    // decides when the save can go on.
    const int lock = LockFile::open(first.filePath(InputCache::lockFileName));
    ASSERT_TRUE(LockFile::lock(lock));
    // Must begin before the other account signs in, so that the edit belongs to the first account.
    // It is not awaited yet, because the lock it waits for is held by this very test.
    auto editing = GetParam().edit(*model);

    const QUuid other = QUuid::createUuid();
    // The switch is complete while the lock is still held, so the save cannot have ended before
    // it.
    awaitTask(model->account()->openUserStore(other));
    ASSERT_EQ(model->account()->userID(), other);
    // The lock has to be released before the save is awaited; the other way round the test would
    // wait for itself.
    LockFile::unlockAndClose(lock);
    awaitTask(std::move(editing));

    // All three collections are checked in each case. The one that the case edited is the telling
    // one, and the other two show that nothing else of the first account came along.
    EXPECT_TRUE(preferences().inputLanguageHints.isEmpty());
    EXPECT_TRUE(model->preferences()->cache().dictionary.isEmpty());
    EXPECT_TRUE(model->preferences()->cache().snippets.isEmpty());
    // Read from the first account's files and not through the model, which shows the other account
    // by now.
    const std::optional<InputCache> kept = first.read<InputCache>(InputCache::fileName);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->outbox.size(), 1) << "the edit stays with the account it was made for";
}

INSTANTIATE_TEST_SUITE_P(Saves, PreferencesEditorLateSaves,
                         ::testing::Values(LateSave{"preferences", &toggleHint}, LateSave{"word", &addWord},
                                           LateSave{"snippet", &addSnippet}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesEditorTest, TheStyleInstructionsAreCutToTheEditorsLength)
{
    startSignedIn();
    // 99 letters and then scalars outside the basic plane (two UTF-16 units each).
    const QString face = QString::fromUcs4(U"\U0001F600");
    // This is 101 scalars in 103 UTF-16 units. Cut to 100 scalars, it keeps the letters and one
    // whole face, 101 units. A cut at 100 units would split the first face and leave half a
    // surrogate pair.
    const QString text = QString(99, u'a') + face + face;
    awaitTask(model->preferences()->saveCustomPrompt(text));
    EXPECT_EQ(preferences().customPrompt, QString(99, u'a') + face);
    EXPECT_EQ(InputTextLimit::scalarCount(preferences().customPrompt), 100);
}

TEST_F(PreferencesEditorTest, TheOutputLanguageMovesToTheFrontOfTheRecentOnes)
{
    startSignedIn();
    // The list grows from de to fr, de, then es, fr, de, then it, es, fr, de. The second fr moves
    // to the front instead of appearing twice, which gives fr, it, es, de.
    for (const char* tag : {"de", "fr", "es", "it", "fr"}) {
        awaitTask(model->preferences()->setOutputLanguage(QString::fromLatin1(tag)));
    }
    EXPECT_EQ(preferences().output.language, OutputLanguage::target(QStringLiteral("fr")));
    EXPECT_EQ(preferences().recentLanguages, (QStringList{"fr", "it", "es", "de"}));

    // No tag means keeping the spoken language. That is not a language to remember, so the recent
    // ones stay as they were.
    awaitTask(model->preferences()->setOutputLanguage(std::nullopt));
    EXPECT_EQ(preferences().output.language, OutputLanguage::preserveKind());
    EXPECT_EQ(preferences().recentLanguages, (QStringList{"fr", "it", "es", "de"}));
}

// An output language to start from, whether it counts as keeping the spoken language, and what it
// is after a translation has been asked for.
struct SpokenLanguageCase
{
    const char* name;
    OutputLanguage stored;
    bool keeps;
    OutputLanguage afterTranslating;
};

class PreferencesEditorSpokenLanguage : public PreferencesEditorTest,
                                        public ::testing::WithParamInterface<SpokenLanguageCase>
{
};

// Only the default output language keeps the spoken one; translating the voice from there starts
// with English, and a translation already chosen, even one without a language, stays.
TEST_P(PreferencesEditorSpokenLanguage, TranslatingStartsWithEnglishOnlyFromTheSpokenLanguage)
{
    startSignedIn();
    const SpokenLanguageCase& spoken = GetParam();
    // Goes through the general update because setOutputLanguage() takes only an optional tag,
    // where no tag means the spoken language. It could not set up a translation without a
    // language.
    awaitTask(model->preferences()->updatePreferences(
        [&](InputPreferences& preferences) { preferences.setOutput(spoken.stored.kind, spoken.stored.tag); }));
    ASSERT_EQ(preferences().output.language, spoken.stored);
    EXPECT_EQ(model->preferences()->keepsSpokenLanguage(), spoken.keeps);

    awaitTask(model->preferences()->translateVoice());
    EXPECT_EQ(preferences().output.language, spoken.afterTranslating);
    // Holds in every case, also for the translation without a language: that one has no tag
    // either, but it is still a translation.
    EXPECT_FALSE(model->preferences()->keepsSpokenLanguage());
}

// The last case has the kind of a translation and no tag. It would fail if the editor judged by
// the tag alone, taking it for the spoken language and replacing it with English.
INSTANTIATE_TEST_SUITE_P(Outputs, PreferencesEditorSpokenLanguage,
                         ::testing::Values(SpokenLanguageCase{"spoken", OutputLanguage::preserveKind(), true,
                                                              OutputLanguage::target(QStringLiteral("en"))},
                                           SpokenLanguageCase{"german", OutputLanguage::target(QStringLiteral("de")),
                                                              false, OutputLanguage::target(QStringLiteral("de"))},
                                           SpokenLanguageCase{"targetWithoutLanguage",
                                                              OutputLanguage{QStringLiteral("target"), std::nullopt},
                                                              false,
                                                              OutputLanguage{QStringLiteral("target"), std::nullopt}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesEditorTest, DuringADictationAnEditDoesNothingButAWordIsStillAdded)
{
    // Both keys are set before the model starts, so that they are in place when the dictation
    // begins. The second key is kept for each user.
    settings->setValue(AppModel::productGuideKey.toString(), true);
    settings->setValue(AppModel::inputGuideKey(user), true);
    startSignedIn();
    session().startDictation(false);
    // Waits for any phase after the preparation and leaves it to the assertion below to ask for
    // the right one. A dictation that fails to start then shows the phase it ended in rather than
    // a mere time-out.
    ASSERT_TRUE(settle([this] {
        return session().phase() != DictationPhase::preparing && session().phase() != DictationPhase::idle;
    }));
    ASSERT_EQ(session().phase(), DictationPhase::listening);

    // Both tasks end normally although nothing is saved: an edit refused during a dictation
    // reports no error to its caller.
    awaitTask(model->preferences()->toggleInputLanguageHint(QStringLiteral("de")));
    awaitTask(model->preferences()->setOutputLanguage(QStringLiteral("de")));
    EXPECT_TRUE(preferences().inputLanguageHints.isEmpty());
    EXPECT_EQ(preferences().output.language, OutputLanguage::preserveKind());
    // The dictionary is exempt from that rule, so the save must report success and the word must
    // be in the copy while the dictation still runs.
    EXPECT_TRUE(awaitTask(model->preferences()->saveDictionaryEntry(QStringLiteral("Quibrel"))));
    EXPECT_EQ(model->preferences()->cache().dictionary.size(), 1);
    // Ends the dictation first, then lets the synchronisation for the added word run out before
    // the test is over.
    session().resetDictation();
    EXPECT_TRUE(synchronised());
}

TEST_F(PreferencesEditorTest, SignedOutNothingIsSaved)
{
    serveSync();
    start();
    awaitTask(model->preferences()->toggleFavoriteLanguage(QStringLiteral("de")));
    EXPECT_FALSE(awaitTask(model->preferences()->saveDictionaryEntry(QStringLiteral("Quibrel"))));
    EXPECT_FALSE(awaitTask(model->preferences()->saveSnippet(QStringLiteral("sig"), QStringLiteral("Best regards"))));
    // Being signed out is no failure to report, so the refusal shows in the return values and no
    // message appears.
    EXPECT_EQ(model->message(), std::nullopt);
    // Compared with freshly built preferences rather than with an empty list, because the
    // favourites may have defaults. The toggle must leave those alone too.
    EXPECT_EQ(preferences().favoriteLanguages, InputPreferences().favoriteLanguages);
    EXPECT_EQ(service.requestCount(), 0);
}

// A term as the user types it, together with the form in which it must be stored.
struct TermCase
{
    const char* name;
    QString term;
    // The saved term; none: refused with the word message.
    std::optional<QString> saved;
};

class PreferencesEditorDictionaryTerms : public PreferencesEditorTest, public ::testing::WithParamInterface<TermCase>
{
};

TEST_P(PreferencesEditorDictionaryTerms, TermsAreTrimmedNormalisedAndLimitedInScalars)
{
    startSignedIn();
    const bool saved = awaitTask(model->preferences()->saveDictionaryEntry(GetParam().term));
    EXPECT_EQ(saved, GetParam().saved.has_value());
    if (GetParam().saved) {
        // The entry is checked before the synchronisation is awaited, because a finished run can
        // replace it with what the service returns.
        ASSERT_EQ(model->preferences()->cache().dictionary.size(), 1);
        const DictionaryEntry& entry = model->preferences()->cache().dictionary.first();
        EXPECT_EQ(entry.term, *GetParam().saved);
        // "und" is the standard tag for an undetermined language: the user gives no language with
        // a word.
        EXPECT_EQ(entry.languageTag, QStringLiteral("und"));
        // The word is new and the service has not numbered it yet; a real revision arrives only
        // with a later synchronisation.
        EXPECT_EQ(entry.revision, 0);
        // One waiting change goes with the one word. Without it the word would stay on this device
        // and never be sent.
        EXPECT_EQ(model->preferences()->cache().outbox.size(), 1);
    } else {
        EXPECT_EQ(model->message(), QStringLiteral("Use up to 80 characters for a word or name."));
        EXPECT_TRUE(model->preferences()->cache().dictionary.isEmpty());
    }
    // Lets a run started by a saved word end before the fixture goes away. After a refused word it
    // holds at once.
    EXPECT_TRUE(synchronised());
}

// The same letter in two spellings: one scalar here, and below a plain e followed by a combining
// acute accent. Normalising turns the second into the first.
const QString eAcute = QStringLiteral("\u00E9");
const QString eWithMark = QStringLiteral("e\u0301");
const QString qWithMark = QStringLiteral("q\u0301"); // no precomposed form: two scalars
// Scalars of two UTF-16 units each: an emoji and a letter of a historic script (Old Italic).
const QString face = QString::fromUcs4(U"\U0001F600");
// Two scalars in four UTF-16 units. It is built from the face above and must stay below it, since
// variables at namespace scope are initialised in the order of their definitions.
const QString beyondBasicPlane = face + QString::fromUcs4(U"\U00010300");

// The limit is 80 scalars, counted after trimming and composing. Eighty times e with a mark is
// typed as 160 scalars but composes to 80 and is saved. Forty-one times q with a mark cannot be
// composed, makes 82 and is refused, though a reader sees only 41 letters. Forty repeats of the
// pair beyond the basic plane are 80 scalars in 160 units and still fit; one more face makes 81. A
// NUL within the word is refused whatever the length.
INSTANTIATE_TEST_SUITE_P(
    Terms, PreferencesEditorDictionaryTerms,
    ::testing::Values(TermCase{"spacesAround", QStringLiteral("  word  "), QStringLiteral("word")},
                      TermCase{"lineBreaksAround", QStringLiteral("\n\tQuibrel\r\n"), QStringLiteral("Quibrel")},
                      TermCase{"eightyScalars", QString(80, u'x'), QString(80, u'x')},
                      TermCase{"eightyOneScalars", QString(81, u'x'), std::nullopt},
                      TermCase{"composedToEighty", eWithMark.repeated(80), eAcute.repeated(80)},
                      TermCase{"combiningMarksCountTwice", qWithMark.repeated(41), std::nullopt},
                      TermCase{"eightyBeyondTheBasicPlane", beyondBasicPlane.repeated(40),
                               beyondBasicPlane.repeated(40)},
                      TermCase{"eightyOneBeyondTheBasicPlane", beyondBasicPlane.repeated(40) + face, std::nullopt},
                      TermCase{"onlySpaces", QStringLiteral("   "), std::nullopt},
                      TermCase{"nul", QStringLiteral("wo") + QChar(u'\0') + QStringLiteral("rd"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A phrase and a text described by their lengths alone; the test builds both from one repeated
// scalar.
struct SnippetCase
{
    const char* name;
    // Both lengths count scalars and not UTF-16 units. With the face as the repeated scalar, 80 of
    // them take 160 units.
    qsizetype triggerLength;
    qsizetype expansionLength;
    bool saved;
    // Both texts of scalars of two UTF-16 units each rather than of letters.
    bool beyondBasicPlane = false;
};

class PreferencesEditorSnippets : public PreferencesEditorTest, public ::testing::WithParamInterface<SnippetCase>
{
};

TEST_P(PreferencesEditorSnippets, PhraseAndTextHaveTheirLimits)
{
    startSignedIn();
    const QString trigger =
        GetParam().beyondBasicPlane ? face.repeated(GetParam().triggerLength) : QString(GetParam().triggerLength, u't');
    const QString expansion = GetParam().beyondBasicPlane ? face.repeated(GetParam().expansionLength)
                                                          : QString(GetParam().expansionLength, u'e');
    // The added space and line break must be trimmed before the lengths are counted. At the limits
    // the phrase arrives with 81 scalars and the text with 4,001, and both are still accepted.
    EXPECT_EQ(
        awaitTask(model->preferences()->saveSnippet(QStringLiteral(" ") + trigger, expansion + QStringLiteral("\n"))),
        GetParam().saved);
    if (GetParam().saved) {
        ASSERT_EQ(model->preferences()->cache().snippets.size(), 1);
        // Compared with the texts as they were before the space and the line break were added, so
        // the trimmed form is what gets stored.
        EXPECT_EQ(model->preferences()->cache().snippets.first().trigger, trigger);
        EXPECT_EQ(model->preferences()->cache().snippets.first().expansion, expansion);
    } else {
        // One message covers both limits, so it does not tell which of the two was passed.
        EXPECT_EQ(model->message(), QStringLiteral("Use up to 80 characters for the phrase and 4,000 for the text."));
        EXPECT_TRUE(model->preferences()->cache().snippets.isEmpty());
    }
    EXPECT_TRUE(synchronised());
}

// Each refused case breaks a single rule and keeps the other text well within its limit, so a
// refusal points to one check. In the case of the empty text the editor gets just the line break,
// of which trimming leaves nothing. The cases beyond the basic plane repeat the limits with twice
// the UTF-16 units, so a count of units would refuse what must be saved.
INSTANTIATE_TEST_SUITE_P(Snippets, PreferencesEditorSnippets,
                         ::testing::Values(SnippetCase{"atTheLimits", 80, 4000, true},
                                           SnippetCase{"longPhrase", 81, 10, false},
                                           SnippetCase{"longText", 10, 4001, false},
                                           SnippetCase{"emptyText", 10, 0, false},
                                           SnippetCase{"atTheLimitsBeyondTheBasicPlane", 80, 4000, true, true},
                                           SnippetCase{"longPhraseBeyondTheBasicPlane", 81, 10, false, true},
                                           SnippetCase{"longTextBeyondTheBasicPlane", 10, 4001, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// End to end: a word added while the service cannot be reached waits in the outbox, goes out with the
// next synchronisation, and the page then shows the service's own version of it.
TEST_F(PreferencesEditorTest, AWordAddedOfflineGoesOutAtTheNextSynchronisation)
{
    start();
    storeSession();
    openStore();
    // From here on the service answers by closing the connection without a reply, which the client
    // sees as a failed request.
    service.setFallback(
        [](const FakeService::Request&) { return Reply::withEnding(Reply::Ending::CloseWithoutReply); });

    // The save succeeds without the service: it is enough that the word is in the store and its
    // change in the outbox.
    ASSERT_TRUE(awaitTask(model->preferences()->saveDictionaryEntry(QStringLiteral("Quibrel"))));
    // The message shows that the run really failed. An idle editor alone could also mean that the
    // run had not begun.
    ASSERT_TRUE(settle([this] { return !model->preferences()->syncBusy() && model->message().has_value(); }));
    ASSERT_EQ(model->preferences()->cache().outbox.size(), 1);
    // The word gets its id on this side. The service's answers below repeat it, so that they are
    // about the same word.
    const QUuid id = model->preferences()->cache().dictionary.first().id;

    serveSync();
    service.on("POST", QStringLiteral("/v1/input-dictionary"),
               Reply::json(dataEnvelope(QJsonObject{{QStringLiteral("id"), UuidText::format(id).toLower()},
                                                    {QStringLiteral("revision"), 7}})));
    // Differs from the local word in its language, its spoken forms and its revision. The
    // expectations at the end can therefore hold only if the copy was replaced by what the service
    // sent.
    const QJsonObject serviceWord{{QStringLiteral("id"), UuidText::format(id).toLower()},
                                  {QStringLiteral("term"), QStringLiteral("Quibrel")},
                                  {QStringLiteral("language_tag"), QStringLiteral("en")},
                                  {QStringLiteral("spoken_forms"), QJsonArray{QStringLiteral("quib rel")}},
                                  {QStringLiteral("revision"), 7}};
    service.on("GET", QStringLiteral("/v1/input-dictionary"), Reply::json(itemsPage({serviceWord})));
    // Clears what the failed run left behind, so that the absence of a message later speaks for
    // the second run.
    model->setMessage(std::nullopt);
    // The failed attempt may already have been counted as a request, so the test looks for one
    // more than now instead of for a fixed number.
    const qsizetype sent = requestCount("POST", QStringLiteral("/v1/input-dictionary"));

    awaitTask(model->preferences()->refreshCapabilities());

    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/input-dictionary")), sent + 1);
    // Once the service has taken the change it must leave the outbox, or the next synchronisation
    // would send the word again.
    EXPECT_TRUE(model->preferences()->cache().outbox.isEmpty());
    ASSERT_EQ(model->preferences()->cache().dictionary.size(), 1);
    EXPECT_EQ(model->preferences()->cache().dictionary.first().revision, 7);
    EXPECT_EQ(model->preferences()->cache().dictionary.first().languageTag, QStringLiteral("en"));
    EXPECT_EQ(model->preferences()->cache().dictionary.first().spokenForms, QStringList{QStringLiteral("quib rel")});
}

// A word of revision 5 in the signed-in user's stored copy, with `queued` other changes waiting in
// its outbox; the store is then opened as a sign-in opens it.
DictionaryEntry storeWord(AppModelFixture& fixture, qsizetype queued = 0)
{
    DictionaryEntry word;
    word.term = QStringLiteral("Quibrel");
    word.revision = 5;
    InputCache cache;
    cache.dictionary.append(word);
    for (qsizetype i = 0; i < queued; ++i) {
        // The fillers are deletions of snippets with fresh ids, so they take up places in the
        // outbox without touching the word or one another. Their revisions start at 1.
        cache.outbox.append(
            InputMutation::entryDeletion(InputMutation::Collection::snippets, QUuid::createUuid(), i + 1));
    }
    // Made from the fixture's own user, folder and clock, and so writes the very files that the
    // model opens afterwards.
    const InputSharedStorage storage(fixture.user, fixture.storeRoot.path(), *fixture.clock);
    // Must come before the store is opened, since opening is what brings the word and the queue
    // into the shown cache.
    storage.write(cache, InputCache::fileName);
    fixture.openStore();
    return word;
}

TEST_F(PreferencesEditorTest, ADeletedWordLeavesTheCopyAndReachesTheService)
{
    serveSync();
    start();
    storeSession();
    // This also opens the store, which is why no separate call to open it follows the stored
    // session.
    const DictionaryEntry word = storeWord(*this);
    ASSERT_EQ(model->preferences()->cache().dictionary.size(), 1);
    // The service has to be told of the deletion under the word's own path, so the request is
    // counted for exactly this id.
    const QString path = QStringLiteral("/v1/input-dictionary/") + UuidText::format(word.id);
    service.on("DELETE", path, Reply::json(dataEnvelope(QJsonObject{})));

    EXPECT_TRUE(awaitTask(model->preferences()->deleteVocabularyEntry(word.id, word.revision, true)));

    // The word is gone as soon as the deletion returns. The synchronisation that tells the service
    // is awaited only afterwards.
    EXPECT_TRUE(model->preferences()->cache().dictionary.isEmpty());
    ASSERT_TRUE(synchronised());
    EXPECT_EQ(requestCount("DELETE", path), 1);
}

TEST_F(PreferencesEditorTest, ADeletionTheStoreRefusesKeepsTheWordAndSaysWhy)
{
    serveSync();
    start();
    storeSession();
    // Fills the outbox to its maximum, so that the store has no place for one more change and must
    // refuse the deletion.
    const DictionaryEntry word = storeWord(*this, InputCache::maximumQueuedChanges);
    const qsizetype checks = capabilityChecks();

    EXPECT_FALSE(awaitTask(model->preferences()->deleteVocabularyEntry(word.id, word.revision, true)));

    // The word has to stay on show. Removed here without a change in the outbox, it would still
    // exist at the service and come back with a later synchronisation.
    ASSERT_EQ(model->preferences()->cache().dictionary.size(), 1);
    EXPECT_EQ(model->preferences()->cache().dictionary.first().id, word.id);
    EXPECT_TRUE(model->message().has_value() && !model->message()->isEmpty());
    EXPECT_EQ(capabilityChecks(), checks) << "nothing changed, so nothing is synchronised";
}

TEST_F(PreferencesEditorTest, ASignOutWhileADeletionIsPendingLeavesTheCopyEmpty)
{
    serveSync();
    start();
    storeSession();
    const DictionaryEntry word = storeWord(*this);
    // The store held by another process: the deletion waits for it.
    const InputSharedStorage storage(user, storeRoot.path(), *clock);
    const int lock = LockFile::open(storage.filePath(InputCache::lockFileName));
    ASSERT_TRUE(LockFile::lock(lock));
    // The deletion starts while the user is still signed in and then waits for the lock. It is
    // awaited only after the lock has been released.
    auto deleting = model->preferences()->deleteVocabularyEntry(word.id, word.revision, true);

    // The sign-out completes while the lock is still held, so the deletion is sure to end with
    // nobody signed in.
    awaitTask(model->account()->signOut());
    ASSERT_EQ(model->account()->userID(), std::nullopt);
    LockFile::unlockAndClose(lock);
    awaitTask(std::move(deleting));

    // The late deletion ends with the former user's copy at hand. If it put that copy on show, a
    // signed-out model would hold the user's data again.
    EXPECT_TRUE(model->preferences()->cache().dictionary.isEmpty());
    EXPECT_TRUE(model->preferences()->cache().outbox.isEmpty());
    EXPECT_EQ(model->account()->userID(), std::nullopt);
}

TEST_F(PreferencesEditorTest, SignedOutADeletionDoesNothing)
{
    start();
    // A random id stands for a word nobody has. The refusal comes from the lack of a user and
    // stays silent, as with the other edits when signed out.
    EXPECT_FALSE(awaitTask(model->preferences()->deleteVocabularyEntry(QUuid::createUuid(), 1, false)));
    EXPECT_EQ(model->message(), std::nullopt);
}

// A privacy anchor and the desktop it meets, with the panes, the accessibility switch and the
// message that must follow.
struct PrivacyCase
{
    const char* name;
    QString anchor;
    bool hasSettingsProgram;
    QList<Pane> opened;
    bool accessibilityTurnedOn;
    // Part of the message shown; empty: none.
    QString message;
};

class PreferencesEditorPrivacySettings : public PreferencesEditorTest, public ::testing::WithParamInterface<PrivacyCase>
{
};

TEST_P(PreferencesEditorPrivacySettings, EachAnchorOpensTheDesktopsOwnSettings)
{
    desktopSettings->hasSettingsProgram = GetParam().hasSettingsProgram;
    start();
    awaitTask(model->preferences()->openPrivacySettings(GetParam().anchor));
    EXPECT_EQ(desktopSettings->opened, GetParam().opened);
    // Checked apart from the opened panes, because accessibility is turned on even where there is
    // no settings program to open.
    EXPECT_EQ(desktopSettings->accessibilityEnabled, GetParam().accessibilityTurnedOn);
    if (GetParam().message.isEmpty()) {
        EXPECT_EQ(model->message(), std::nullopt);
    } else {
        ASSERT_TRUE(model->message().has_value());
        EXPECT_TRUE(model->message()->contains(GetParam().message)) << model->message()->toStdString();
    }
}

// Without a settings program the message names the settings to look for, while turning
// accessibility on works as before. The microphone anchor never touches that switch. An anchor the
// editor does not know opens nothing and says nothing, even where a settings program exists.
INSTANTIATE_TEST_SUITE_P(
    Anchors, PreferencesEditorPrivacySettings,
    ::testing::Values(
        PrivacyCase{"accessibility", "Privacy_Accessibility", true, {Pane::accessibility}, true, ""},
        PrivacyCase{"microphone", "Privacy_Microphone", true, {Pane::sound}, false, ""},
        PrivacyCase{"accessibilityWithoutSettings", "Privacy_Accessibility", false, {}, true, "accessibility settings"},
        PrivacyCase{"microphoneWithoutSettings", "Privacy_Microphone", false, {}, false, "sound settings"},
        PrivacyCase{"unknownAnchor", "Privacy_Camera", true, {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The Fn key's help opens the keyboard settings; without a settings program the message says where
// to look.
TEST_F(PreferencesEditorTest, KeyboardSettingsOpenTheKeyboardPaneOrSayWhereItIs)
{
    start();
    awaitTask(model->preferences()->openKeyboardSettings());
    EXPECT_EQ(desktopSettings->opened, QList<Pane>{Pane::keyboard});
    // Unlike the accessibility anchor, the keyboard's help only leads to a place and switches
    // nothing on.
    EXPECT_FALSE(desktopSettings->accessibilityEnabled);
    EXPECT_EQ(model->message(), std::nullopt);

    // The same model is asked again after the program has gone, so the editor has to find out at
    // each call whether there is one.
    desktopSettings->hasSettingsProgram = false;
    awaitTask(model->preferences()->openKeyboardSettings());
    ASSERT_TRUE(model->message().has_value());
    EXPECT_TRUE(model->message()->contains(QStringLiteral("keyboard settings"))) << model->message()->toStdString();
}

TEST_F(PreferencesEditorTest, MicrophoneAccessSendsAUserWithoutItToTheSoundSettings)
{
    microphonePermission->authorized = false;
    start();
    awaitTask(model->preferences()->requestMicrophoneAccess());
    EXPECT_EQ(desktopSettings->opened, QList<Pane>{Pane::sound});

    // The permission is granted between two requests to the same model. The second request must
    // read it again; a remembered refusal would open the sound settings once more.
    microphonePermission->authorized = true;
    awaitTask(model->preferences()->requestMicrophoneAccess());
    EXPECT_TRUE(model->microphoneAllowed());
    EXPECT_EQ(desktopSettings->opened, QList<Pane>{Pane::sound}) << "nothing more to allow";
}

// The login item's state before the switch is used, how the fake service reacts, and what the
// editor must show afterwards.
struct LoginItemCase
{
    const char* name;
    bool enable;
    LoginItemService::Status before;
    // The state that the fake takes on when registering works. It need not be the enabled one,
    // since the desktop may still ask for the user's approval.
    LoginItemService::Status afterRegistering;
    QString failure;
    bool launchAtLogin;
    int settingsOpened;
};

class PreferencesEditorLaunchAtLogin : public PreferencesEditorTest, public ::testing::WithParamInterface<LoginItemCase>
{
};

TEST_P(PreferencesEditorLaunchAtLogin, FollowsTheLoginItemsState)
{
    loginItem->current = GetParam().before;
    loginItem->afterRegistering = GetParam().afterRegistering;
    loginItem->failure = GetParam().failure;
    start();
    model->preferences()->setLaunchAtLogin(GetParam().enable);
    // The switch shows the state of the login item and not the user's wish, so the two can differ
    // after an attempt.
    EXPECT_EQ(model->preferences()->launchAtLogin(), GetParam().launchAtLogin);
    EXPECT_EQ(loginItem->settingsOpened, GetParam().settingsOpened);
    EXPECT_EQ(model->message().value_or(QString()), GetParam().failure);
}

using Status = LoginItemService::Status;

// Awaiting approval counts as not launching at login and opens the settings once, where the user
// can approve. A failed change leaves the state as it was: off when enabling fails, still on when
// disabling fails. In both failures the service's own text becomes the message and no settings are
// opened.
INSTANTIATE_TEST_SUITE_P(
    States, PreferencesEditorLaunchAtLogin,
    ::testing::Values(
        LoginItemCase{"enable", true, Status::notRegistered, Status::enabled, "", true, 0},
        LoginItemCase{"awaitsApproval", true, Status::notRegistered, Status::requiresApproval, "", false, 1},
        LoginItemCase{"disable", false, Status::enabled, Status::enabled, "", false, 0},
        LoginItemCase{"fails", true, Status::notRegistered, Status::enabled, "Could not register.", false, 0},
        LoginItemCase{"failsToDisable", false, Status::enabled, Status::enabled, "Could not unregister.", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesEditorTest, TheContactPageOpensInTheBrowser)
{
    start();
    model->preferences()->openContactPage();
    EXPECT_EQ(openedURLs, QList<QUrl>{QUrl(QStringLiteral("https://quibrel.example/contact-us"))});
}

// A page of the web site opens under the site's base, and only over https.
struct WebsiteCase
{
    const char* name;
    const char* base;
    const char* path;
    // Nothing: no page opens.
    const char* opened;
};

// Built on the plain fixture, because opening a page needs no signed-in user.
class PreferencesEditorWebsite : public AppModelFixture, public ::testing::WithParamInterface<WebsiteCase>
{
};

TEST_P(PreferencesEditorWebsite, APageOpensUnderTheSiteOnlyOverHttps)
{
    // Set before the model starts, so that the editor works with this base.
    website = QUrl(QString::fromUtf8(GetParam().base));
    start();
    const bool opened = model->preferences()->openWebsitePage(QString::fromUtf8(GetParam().path));
    // The expected address is a plain pointer, so a null one can stand for a page that must not
    // open.
    if (GetParam().opened) {
        EXPECT_TRUE(opened);
        EXPECT_EQ(openedURLs, QList<QUrl>{QUrl(QString::fromUtf8(GetParam().opened))});
    } else {
        EXPECT_FALSE(opened);
        // gtest evaluates the streamed text only when the expectation fails, and then the list has
        // a first element. A passing test does not call first() on the empty list.
        EXPECT_TRUE(openedURLs.isEmpty()) << openedURLs.first().toString().toStdString();
    }
}

// Exactly one slash joins base and path, whether the base ends with none, one or two. The folder
// of the base is kept: resolving a path with a leading slash by the usual rules for relative
// addresses would replace the folder. Plain http and file addresses open nothing.
INSTANTIATE_TEST_SUITE_P(Bases, PreferencesEditorWebsite,
                         ::testing::Values(WebsiteCase{"siteRoot", "https://quibrel.example/", "/privacy-policy",
                                                       "https://quibrel.example/privacy-policy"},
                                           WebsiteCase{"noSlash", "https://quibrel.example", "/terms-of-use",
                                                       "https://quibrel.example/terms-of-use"},
                                           WebsiteCase{"underAFolder", "https://quibrel.example/en//", "/terms-of-use",
                                                       "https://quibrel.example/en/terms-of-use"},
                                           WebsiteCase{"plainHttp", "http://quibrel.example/", "/privacy-policy",
                                                       nullptr},
                                           WebsiteCase{"otherScheme", "file:///srv/site/", "/privacy-policy", nullptr},
                                           WebsiteCase{"noBase", "", "/privacy-policy", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesEditorTest, ThreeRequestsDuringOneSynchronisationLeadToExactlyOneMoreRun)
{
    serveSync();
    Reply slow = Reply::json(itemsPage());
    // Keeps the first run busy long enough for the further requests to arrive while it is still
    // going on.
    slow.delay = std::chrono::milliseconds(300);
    service.on("GET", QStringLiteral("/v1/input-dictionary"), slow);
    start();
    storeSession();
    openStore();

    auto first = model->preferences()->refreshCapabilities();
    // The task runs up to its first wait within the call, so the editor is already busy before the
    // event loop has turned once.
    ASSERT_TRUE(model->preferences()->syncBusy());
    // The tasks are not kept, since only the number of runs matters. Three requests during one run
    // are remembered as a single wish for another.
    for (int i = 0; i < 3; ++i) {
        auto again = model->preferences()->refreshCapabilities();
        Q_UNUSED(again);
    }
    // A third run would begin in the same call that ends the second one, so syncBusy never drops
    // between them: once it has dropped after two runs, no further run is due.
    ASSERT_TRUE(serveUntil([this] { return capabilityChecks() == 2 && !model->preferences()->syncBusy(); }));
    // Four requests make two runs: one for the first, and one for the three that came meanwhile.
    EXPECT_EQ(capabilityChecks(), 2);
    EXPECT_EQ(requestCount("GET", QStringLiteral("/v1/input-dictionary")), 2);
    EXPECT_FALSE(model->preferences()->syncBusy());
}

// Taking the cloud settings after a conflict drops the refused change and synchronises, as one
// synchronisation: a second reload meanwhile does nothing, and a sync asked for meanwhile runs after.
TEST_F(PreferencesEditorTest, TakingTheCloudSettingsIsOneSynchronisation)
{
    serveSync();
    start();
    storeSession();
    openStore();
    // Starts from an idle editor, so that the conflict below comes from the test's own edit.
    ASSERT_TRUE(serveUntil([this] { return !model->preferences()->syncBusy(); }));
    // The service now refuses each change of the preferences. This answer stays in place for the
    // rest of the test, so a change left in the outbox would meet the conflict again.
    service.on("PATCH", QStringLiteral("/v1/input-preferences"),
               Reply::json(R"({"code":"INPUT_REVISION_CONFLICT"})", 412));
    awaitTask(model->preferences()->setCustomPrompt(QStringLiteral("mine")));
    ASSERT_TRUE(
        serveUntil([this] { return model->preferences()->hasSyncConflict() && !model->preferences()->syncBusy(); }));
    // Both counts are taken after the conflict has settled, so the growth below belongs to the
    // reload and the synchronisation after it.
    const qsizetype checks = capabilityChecks();
    const qsizetype reads = requestCount("GET", QStringLiteral("/v1/input-dictionary"));

    // The reload makes the editor busy within the call. The two calls that follow therefore arrive
    // during its run, although nothing is awaited in between.
    auto reload = model->preferences()->reloadCache();
    EXPECT_TRUE(model->preferences()->syncBusy());
    auto second = model->preferences()->reloadCache();
    auto refresh = model->preferences()->refreshCapabilities();
    Q_UNUSED(second);
    Q_UNUSED(refresh);
    // Only the synchronisation asks for the capabilities, so that count grows by one while the
    // dictionary is read twice. Had the second reload run as well, there would be a third read.
    ASSERT_TRUE(serveUntil([&] { return capabilityChecks() == checks + 1 && !model->preferences()->syncBusy(); }));
    EXPECT_EQ(requestCount("GET", QStringLiteral("/v1/input-dictionary")), reads + 2) << "the reload, then the sync";
    EXPECT_FALSE(model->preferences()->hasSyncConflict());
    // The user's own text is gone from the copy: taking the cloud settings gives up the refused
    // change instead of sending it again.
    EXPECT_NE(model->preferences()->cache().preferences.preferences.customPrompt, QStringLiteral("mine"));
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(PreferencesEditorTest, SigningOutDuringASynchronisationDropsItsResult)
{
    serveSync(false);
    Reply slow = Reply::json(itemsPage());
    // Holds the run open at the dictionary, so that the sign-out falls into the middle of it.
    slow.delay = std::chrono::milliseconds(300);
    service.on("GET", QStringLiteral("/v1/input-dictionary"), slow);
    settings->setValue(AccountSession::accountIsGuestKey.toString(), false);
    // Stored before the start this time, so that starting the model itself signs the user in and
    // begins the synchronisation, as the two assertions below confirm.
    storeSession();
    start();
    ASSERT_EQ(model->account()->userID(), user);
    ASSERT_TRUE(model->preferences()->syncBusy());

    awaitTask(model->account()->signOut());
    // Waits until the interrupted run is really over, because a result shown by mistake would
    // arrive only at its end.
    ASSERT_TRUE(serveUntil([this] { return !model->preferences()->syncBusy(); }));
    EXPECT_EQ(model->message(), std::nullopt) << "the capabilities were for the user that left";
    // A run for a user who has left must not mark the emptied copy as synchronised.
    EXPECT_EQ(model->preferences()->cache().lastSynced, std::nullopt);
}

// An answer to the request for the capabilities and the message it must lead to.
struct CapabilityCase
{
    const char* name;
    Reply reply;
    // The message afterwards; none: the earlier one stays.
    std::optional<QString> message;
};

class PreferencesEditorCapabilities : public PreferencesEditorTest, public ::testing::WithParamInterface<CapabilityCase>
{
};

TEST_P(PreferencesEditorCapabilities, TheCapabilitiesDecideTheMessage)
{
    serveSync();
    // Set after the general answers, so that the case's own reply takes the place of the usual one
    // for this path.
    service.on("GET", QStringLiteral("/v1/input-capabilities"), GetParam().reply);
    start();
    storeSession();
    openStore();
    // An earlier message makes two outcomes distinct that would otherwise look alike: leaving the
    // message alone and clearing it.
    model->setMessage(QStringLiteral("earlier"));

    awaitTask(model->preferences()->refreshCapabilities());
    EXPECT_EQ(model->message(), GetParam().message.value_or(QStringLiteral("earlier")));
    EXPECT_FALSE(model->preferences()->syncBusy());
}

// An account that is enabled leaves the message alone. One that is not gets the text for the
// reason the service gives, or a general sentence when it gives none. A failed request shows the
// text for its own code. Texts that belong to a code are taken from InputFailure, so a change of
// their wording does not break these cases.
INSTANTIATE_TEST_SUITE_P(
    Replies, PreferencesEditorCapabilities,
    ::testing::Values(
        CapabilityCase{"enabled", Reply::json(R"({"data":{"enabled":true}})"), std::nullopt},
        CapabilityCase{"notEnabled", Reply::json(R"({"data":{"enabled":false}})"),
                       QStringLiteral("Voice input is not enabled for this account yet.")},
        CapabilityCase{"notEnabledWithItsReason",
                       Reply::json(R"({"data":{"enabled":false,"availability_reason":"INPUT_UNAVAILABLE_FOR_USER"}})"),
                       InputFailure(QStringLiteral("INPUT_UNAVAILABLE_FOR_USER")).userMessage()},
        CapabilityCase{"requestFails", Reply::json(R"({"code":"INPUT_INTERNAL"})", 500),
                       InputFailure(QStringLiteral("INPUT_INTERNAL")).userMessage()}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed capabilities request leaves the copy shown as it was, even though the sync itself worked.
TEST_F(PreferencesEditorTest, AFailedCapabilitiesRequestKeepsTheEarlierCache)
{
    serveSync();
    service.on("GET", QStringLiteral("/v1/input-capabilities"), Reply::json(R"({"code":"INPUT_INTERNAL"})", 500));
    start();
    storeSession();
    openStore();
    awaitTask(model->preferences()->refreshCapabilities());
    // A finished run leaves its time in the shown copy. No time here means that the result of this
    // run was not put on show.
    EXPECT_EQ(model->preferences()->cache().lastSynced, std::nullopt);
}

// The editor on its own, beside an account of its own, over a host the test plays: what it asks of
// the model is whether a dictation runs, the permissions and where its messages go.
class RecordingEditorHost : public PreferencesEditor::Host
{
public:
    bool dictationBusy() const override { return dictating; }
    // Keeps the latest call only; no text stands both for a cleared message and for one that was
    // never shown.
    void showMessage(const std::optional<QString>& shown) override { message = shown; }
    // Ends without ever waiting, so the count has gone up by the time the editor goes on.
    QCoro::Task<void> rereadPermissions() override
    {
        ++permissionReads;
        co_return;
    }
    bool microphoneGranted() const override { return microphone; }

    // The tests set these fields directly, before they call the editor, to play the state of the
    // model.
    bool dictating = false;
    bool microphone = false;
    int permissionReads = 0;
    std::optional<QString> message;
};

class PreferencesEditorAlone : public AppModelFixture
{
protected:
    // Builds the account and the editor from the fixture's fakes, as the model would otherwise do.
    // The login provider, telemetry and identity are null because these tests sign in by opening a
    // store. The function that opens addresses holds a pointer to the fixture, which outlives the
    // editor as its member.
    PreferencesEditorAlone()
        : account(
              AccountSession::Services{
                  .settings = settings,
                  .clock = clock,
                  .translations = translations,
                  .providerLogin = nullptr,
                  .telemetry = nullptr,
                  .identity = nullptr,
                  .credentialStore = credentialStore,
                  .service = context(),
                  .session = {std::make_shared<InputAuthentication>(context(), credentialStore), credentialStore},
                  .storeRoot = storeRoot.path()},
              accountHost),
          editor(PreferencesEditor::Services{.updates = updates,
                                             .loginItem = loginItem,
                                             .desktopSettings = desktopSettings,
                                             .website = website,
                                             .openURL = [this](const QUrl& url) { return browse(url); }},
                 account, host)
    {
    }

    // The order of these members matters: the account is built with its host, and the editor with
    // the account and its own host. They are destroyed in reverse, so the editor goes while the
    // others still exist.
    RecordingAccountHost accountHost;
    AccountSession account;
    RecordingEditorHost host;
    PreferencesEditor editor;
};

// An edit is saved, shown and synchronised only for a signed-in user and while no dictation runs.
struct EditCase
{
    const char* name;
    bool signedIn;
    bool dictating;
    bool saved;
};

class PreferencesEditorEdits : public PreferencesEditorAlone, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(PreferencesEditorEdits, SaveOnlyForAUserAndOutsideADictation)
{
    serveSync();
    // Credentials are stored in every case, the signed-out one too. What makes a user signed in
    // here is the opened store, not the presence of a session.
    storeSession();
    if (GetParam().signedIn) {
        awaitTask(account.openUserStore(user));
        ASSERT_EQ(account.userID(), user);
    }
    // Set after the store has been opened, so the dictation stands in the way of the edit alone
    // and not of the sign-in.
    host.dictating = GetParam().dictating;
    // Begins to listen after the sign-in, so that signals from opening the store are not taken for
    // the edit's.
    QSignalSpy shown(&editor, &PreferencesEditor::cacheChanged);

    awaitTask(editor.setCustomPrompt(QStringLiteral("Be brief.")));
    EXPECT_EQ(editor.cache().preferences.preferences.customPrompt,
              GetParam().saved ? QStringLiteral("Be brief.") : QString());
    // Asks only whether the change was announced, since an edit may announce it more than once.
    EXPECT_EQ(shown.count() > 0, GetParam().saved);
    if (GetParam().saved) {
        // The request count starts at none, so one check and an idle editor mean that exactly one
        // run has ended.
        ASSERT_TRUE(serveUntil([this] { return capabilityChecks() == 1 && !editor.syncBusy(); }))
            << "the saved edit is synchronised";
        EXPECT_EQ(requestCount("PATCH", QStringLiteral("/v1/input-preferences")), 1);
    } else {
        // An edit that was refused must start nothing at all, so the editor is idle at once and
        // the service has received no request.
        EXPECT_FALSE(editor.syncBusy());
        EXPECT_TRUE(service.requests().isEmpty());
    }
    EXPECT_EQ(host.message, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Edits, PreferencesEditorEdits,
                         ::testing::Values(EditCase{"signedIn", true, false, true},
                                           EditCase{"signedOut", false, false, false},
                                           EditCase{"duringADictation", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Microphone access reads the permissions again and sends the user to the sound settings only
// when the microphone is still not allowed.
class PreferencesEditorMicrophone : public PreferencesEditorAlone, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PreferencesEditorMicrophone, OpensTheSoundSettingsOnlyWithoutThePermission)
{
    host.microphone = GetParam();
    awaitTask(editor.requestMicrophoneAccess());
    // The permissions are read once in both cases, also when the microphone is already allowed,
    // since the user may have changed them outside the program.
    EXPECT_EQ(host.permissionReads, 1);
    EXPECT_EQ(desktopSettings->opened, GetParam() ? QList<Pane>{} : QList<Pane>{Pane::sound});
}

INSTANTIATE_TEST_SUITE_P(Permission, PreferencesEditorMicrophone, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "granted" : "missing"; });

} // namespace

namespace {

// A failure code and the place its button must lead to: panes of the desktop's settings or the
// contact page.
struct IssueActionCase
{
    const char* name;
    const char* code;
    QList<Pane> opened;
    bool contactPage;
};

class PreferencesEditorIssueSettings : public PreferencesEditorTest,
                                       public ::testing::WithParamInterface<IssueActionCase>
{
};

// The issue's button leads to where the user can mend it: the desktop's settings or the contact page.
TEST_P(PreferencesEditorIssueSettings, TheIssueActionOpensTheRightPlace)
{
    // Without this the microphone cases could not open the sound settings, because a permission
    // already granted leaves nothing to open.
    microphonePermission->authorized = false;
    start();
    // The failure is handed straight to the session, so the issue appears without a dictation that
    // would have to go wrong in the right way.
    session().fail(std::make_exception_ptr(InputFailure(QString::fromLatin1(GetParam().code))));
    // The button exists only with an issue, so the test makes sure of the issue before it uses the
    // button.
    ASSERT_TRUE(session().inputIssue().has_value());
    session().performIssueAction();
    // A pane may open only after the call has returned, hence the wait. Where no pane is expected
    // the condition holds from the beginning, and the contact page is what counts.
    ASSERT_TRUE(serveUntil([this] { return desktopSettings->opened.size() == GetParam().opened.size(); }));
    EXPECT_EQ(desktopSettings->opened, GetParam().opened);
    EXPECT_EQ(openedURLs.size(), GetParam().contactPage ? 1 : 0);
}

// Both microphone codes lead to the sound settings and the accessibility code to its own pane. The
// last two have no desktop setting that could mend them, so they open the contact page and no
// pane.
INSTANTIATE_TEST_SUITE_P(
    Issues, PreferencesEditorIssueSettings,
    ::testing::Values(IssueActionCase{"microphoneUnavailable", "INPUT_AUDIO_UNAVAILABLE", {Pane::sound}, false},
                      IssueActionCase{"microphonePermission", "INPUT_MICROPHONE_PERMISSION", {Pane::sound}, false},
                      IssueActionCase{"accessibility", "INPUT_ACCESSIBILITY_PERMISSION", {Pane::accessibility}, false},
                      IssueActionCase{"storage", "INPUT_STORAGE_FULL", {}, true},
                      IssueActionCase{"unavailable", "INPUT_NOT_ENABLED", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
