#include "RepositoryFixture.h"

#include "core/InputDecodingError.h"
#include "support/LogCapture.h"

#include <QJsonArray>

namespace {

InputMutation queuedChange(int n)
{
    InputMutation change;
    change.path = InputRepository::preferencesPath;
    change.method = QStringLiteral("PATCH");
    change.body = QByteArray("{\"custom_prompt\":\"") + QByteArray::number(n) + "\"}";
    change.etag = QStringLiteral("\"prefs-1\"");
    return change;
}

using InputCacheTest = RepositoryTest;

TEST_F(InputCacheTest, DefaultCacheHoldsTheDefaultPreferencesAndNothingElse)
{
    const InputCache cache;
    EXPECT_EQ(cache.preferences.revision, 1);
    EXPECT_EQ(cache.preferences.dictionaryRevision, 1);
    EXPECT_EQ(cache.preferences.snippetsRevision, 1);
    const InputPreferences& p = cache.preferences.preferences;
    EXPECT_EQ(p.customPrompt, QString());
    EXPECT_EQ(p.output.language.kind, QStringLiteral("preserve"));
    EXPECT_FALSE(p.output.language.tag);
    EXPECT_TRUE(p.inputLanguageHints.isEmpty());
    EXPECT_EQ(p.favoriteLanguages,
              (QStringList{QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("ja")}));
    EXPECT_TRUE(p.recentLanguages.isEmpty());
    EXPECT_TRUE(p.showQwerty);
    EXPECT_FALSE(p.autocorrect);
    EXPECT_TRUE(p.haptics);
    EXPECT_TRUE(p.interactionSounds);
    EXPECT_EQ(p.sessionTimeoutSeconds, 300);
    EXPECT_FALSE(p.onboardingCompleted);
    EXPECT_FALSE(p.savedHistoryPreference);
    EXPECT_TRUE(cache.dictionary.isEmpty() && cache.snippets.isEmpty() && cache.outbox.isEmpty());
    EXPECT_FALSE(cache.lastSynced);
}

TEST_F(InputCacheTest, FirstChangeStartsFromTheDefaultAndWritesBothFiles)
{
    const InputCache written = storage.updateCache([](InputCache& cache) { cache.outbox.append(queuedChange(1)); });

    const QJsonObject file = jsonObject(fileBytes(InputCache::fileName));
    EXPECT_EQ(file.keys(), (QStringList{QStringLiteral("dictionary"), QStringLiteral("outbox"),
                                        QStringLiteral("preferences"), QStringLiteral("snippets")}))
        << "no last_synced while it is absent";
    EXPECT_EQ(
        file.value(QStringLiteral("preferences"))[QStringLiteral("preferences")][QStringLiteral("favorite_languages")],
        QJsonArray({QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("ja")}));
    EXPECT_EQ(fileBytes(InputCache::preferencesFileName), InputCoding::makeEncoder().encode(written.preferences));
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->outbox, written.outbox);
    EXPECT_FALSE(stored()->lastSynced);
}

// The outbox holds at most 100 queued changes: the number is written out here, not read from the
// code, so a changed limit shows.
struct OutboxCase
{
    int total;
    bool accepted;

    friend void PrintTo(const OutboxCase& c, std::ostream* os) { *os << c.total << " queued changes"; }
};

class OutboxLimitTest : public RepositoryTest, public ::testing::WithParamInterface<OutboxCase>
{
};

TEST_P(OutboxLimitTest, AChangeLeavingMoreThanAHundredQueuedChangesWritesNothing)
{
    const int total = GetParam().total;
    storage.updateCache([](InputCache& cache) {
        for (int n = 0; n < 99; ++n) {
            cache.outbox.append(queuedChange(n));
        }
    });
    const QByteArray cacheBefore = fileBytes(InputCache::fileName);
    const QByteArray preferencesBefore = fileBytes(InputCache::preferencesFileName);

    const QString code = failureCode([&] {
        storage.updateCache([&](InputCache& cache) {
            cache.preferences.revision = 9;
            for (int n = 99; n < total; ++n) {
                cache.outbox.append(queuedChange(n));
            }
        });
    });

    if (GetParam().accepted) {
        EXPECT_EQ(code, QString());
        EXPECT_EQ(stored()->outbox.size(), total);
    } else {
        EXPECT_EQ(code, QStringLiteral("INPUT_STORAGE_FULL"));
        EXPECT_EQ(fileBytes(InputCache::fileName), cacheBefore);
        EXPECT_EQ(fileBytes(InputCache::preferencesFileName), preferencesBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(QueuedChanges, OutboxLimitTest,
                         ::testing::Values(OutboxCase{100, true}, OutboxCase{101, false}),
                         [](const auto& info) { return std::to_string(info.param.total); });

TEST_F(InputCacheTest, AChangeThatThrowsPassesItsErrorOnAndLeavesBothFilesAlone)
{
    storage.updateCache([](InputCache& cache) { cache.outbox.append(queuedChange(1)); });
    const QByteArray cacheBefore = fileBytes(InputCache::fileName);
    const QByteArray preferencesBefore = fileBytes(InputCache::preferencesFileName);
    struct ChangeError : std::exception
    {
    };
    EXPECT_THROW(storage.updateCache([](InputCache& cache) {
        cache.outbox.clear();
        throw ChangeError();
    }),
                 ChangeError);
    EXPECT_EQ(fileBytes(InputCache::fileName), cacheBefore);
    EXPECT_EQ(fileBytes(InputCache::preferencesFileName), preferencesBefore);
}

TEST_F(InputCacheTest, BodiesAreStoredAsBase64AndReadBackByteForByte)
{
    InputMutation change = queuedChange(0);
    change.body = QByteArray("\x00\xff{\"a\":1}\n\x80", 11);
    change.key = QUuid::createUuid();
    storage.updateCache([&](InputCache& cache) { cache.outbox.append(change); });

    const QJsonObject queued = jsonObject(fileBytes(InputCache::fileName))[QStringLiteral("outbox")][0].toObject();
    EXPECT_EQ(queued.value(QStringLiteral("body")).toString(), QString::fromLatin1(change.body->toBase64()));
    EXPECT_EQ(queued.value(QStringLiteral("key")).toString(), uuidText(*change.key));
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->outbox.value(0), change);

    QByteArray file = fileBytes(InputCache::fileName);
    file.replace(change.body->toBase64(), "not*Base64");
    writeFile(InputCache::fileName, file);
    EXPECT_FALSE(stored()) << "a body that is no Base64 makes the cache unreadable";
}

TEST_F(InputCacheTest, LastSyncedIsKeptInSecondsWithItsFraction)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'750'000'000'250, Qt::UTC);
    storage.updateCache([&](InputCache& cache) { cache.lastSynced = when; });
    EXPECT_DOUBLE_EQ(jsonObject(fileBytes(InputCache::fileName)).value(QStringLiteral("last_synced")).toDouble(),
                     1'750'000'000.25);
    EXPECT_EQ(stored()->lastSynced, when);
}

// A cache that cannot be read may still hold queued changes: it is kept beside the new one.
class DamagedCacheTest : public RepositoryTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DamagedCacheTest, IsSetAsideUnderATimestampedNameBeforeADefaultCacheTakesItsPlace)
{
    QByteArray damaged = GetParam();
    damaged.replace("QUEUED", InputCoding::makeEncoder().encode(queuedChange(7)));
    writeFile(InputCache::fileName, damaged);
    LogCapture log;

    const InputCache snapshot = awaitTask(repository.snapshot());
    EXPECT_TRUE(snapshot.outbox.isEmpty());
    EXPECT_EQ(fileBytes(InputCache::fileName), damaged) << "a reader without the lock changes nothing";

    const InputCache written = storage.updateCache([](InputCache& cache) { cache.outbox.append(queuedChange(1)); });
    EXPECT_EQ(written.outbox.size(), 1) << "the change applies to a default cache";
    EXPECT_EQ(written.preferences.revision, 1);

    const QStringList files = otherFiles();
    ASSERT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    EXPECT_EQ(files[0], InputCache::fileName);
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("cache.json.damaged-20")));
    EXPECT_EQ(files[2], InputCache::preferencesFileName);
    EXPECT_EQ(fileBytes(files[1]), damaged);
    EXPECT_EQ(log.messages(QStringLiteral("app.quibrel.input.cache")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedCacheTest,
    ::testing::Values("{\"preferences\":",
                      // A queued change without "submitted": every required key counts.
                      R"({"preferences":{"revision":4,"dictionary_revision":1,"snippets_revision":1,"preferences":)"
                      R"({"custom_prompt":"","output":{"language":{"kind":"preserve"}},"input_language_hints":[],)"
                      R"("favorite_languages":[],"recent_languages":[],"show_qwerty":true,"autocorrect":false,)"
                      R"("haptics":true,"interaction_sounds":true,"session_timeout_seconds":300,)"
                      R"("onboarding_completed":false}},"dictionary":[],"snippets":[],)"
                      R"("outbox":[{"id":"5E1B0C2A-3D4E-4F50-8A6B-7C8D9E0F1A2B","path":"input-preferences",)"
                      R"("method":"PATCH","conflict":false}]})",
                      "[QUEUED]"));

TEST_F(InputCacheTest, DamageTwiceInOneSecondKeepsBothDamagedFiles)
{
    writeFile(InputCache::fileName, "first");
    storage.updateCache([](InputCache&) {});
    writeFile(InputCache::fileName, "second");
    storage.updateCache([](InputCache&) {});
    QStringList kept = otherFiles().filter(QStringLiteral(".damaged-"));
    ASSERT_EQ(kept.size(), 2);
    QStringList contents{QString::fromLatin1(fileBytes(kept[0])), QString::fromLatin1(fileBytes(kept[1]))};
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(InputCacheTest, AMissingCacheIsNoDamage)
{
    storage.updateCache([](InputCache&) {});
    EXPECT_EQ(otherFiles(), (QStringList{InputCache::fileName, InputCache::preferencesFileName}));
}

} // namespace
