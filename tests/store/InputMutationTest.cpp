#include "RepositoryFixture.h"

#include "core/InputDecodingError.h"

#include <limits>

namespace {

using Kind = InputMutation::Kind;
using Collection = InputMutation::Collection;

const QString entryId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

struct TargetCase
{
    const char* name;
    QString path;
    const char* method;
    std::optional<QString> etag;
    std::optional<QUuid> key;
    InputMutation::Target expected;
};

class ReadTargetTest : public ::testing::TestWithParam<TargetCase>
{
};

// What a queued change means is read once from its stored fields; anything the repository never
// queues itself is foreign and never leaves.
TEST_P(ReadTargetTest, ReadsWhatTheStoredFieldsMean)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(InputMutation::readTarget(c.path, QString::fromLatin1(c.method), c.etag, c.key), c.expected);
}

const QUuid id = QUuid::fromString(entryId);
const QString dictionaryEntry = QStringLiteral("input-dictionary/") + entryId;
const QString snippetEntry = QStringLiteral("input-snippets/") + entryId;
const InputMutation::Target foreign{};

INSTANTIATE_TEST_SUITE_P(
    Changes, ReadTargetTest,
    ::testing::Values(TargetCase{"preferences",
                                 QStringLiteral("input-preferences"),
                                 "PATCH",
                                 QStringLiteral("\"prefs-12\""),
                                 std::nullopt,
                                 {Kind::preferences, std::nullopt, std::nullopt, 12}},
                      TargetCase{"preferencesWithoutTag",
                                 QStringLiteral("input-preferences"),
                                 "PATCH",
                                 std::nullopt,
                                 std::nullopt,
                                 {Kind::preferences, std::nullopt, std::nullopt, std::nullopt}},
                      TargetCase{"creation",
                                 QStringLiteral("input-snippets"),
                                 "POST",
                                 std::nullopt,
                                 id,
                                 {Kind::creation, Collection::snippets, id, std::nullopt}},
                      TargetCase{"edit",
                                 dictionaryEntry,
                                 "PATCH",
                                 QStringLiteral("\"entry-7\""),
                                 std::nullopt,
                                 {Kind::edit, Collection::dictionary, id, 7}},
                      TargetCase{"deletion",
                                 snippetEntry,
                                 "DELETE",
                                 QStringLiteral("\"entry-9223372036854775807\""),
                                 std::nullopt,
                                 {Kind::deletion, Collection::snippets, id, std::numeric_limits<qint64>::max()}},
                      TargetCase{"tagOfAnotherForm",
                                 dictionaryEntry,
                                 "PATCH",
                                 QStringLiteral("\"entry-7x\""),
                                 std::nullopt,
                                 {Kind::edit, Collection::dictionary, id, std::nullopt}},
                      TargetCase{"tagOfPreferencesOnAnEntry",
                                 dictionaryEntry,
                                 "PATCH",
                                 QStringLiteral("\"prefs-7\""),
                                 std::nullopt,
                                 {Kind::edit, Collection::dictionary, id, std::nullopt}},
                      TargetCase{"tagBeyond64Bits",
                                 dictionaryEntry,
                                 "PATCH",
                                 QStringLiteral("\"entry-9223372036854775808\""),
                                 std::nullopt,
                                 {Kind::edit, Collection::dictionary, id, std::nullopt}},
                      TargetCase{"controlCharacterInTag", QStringLiteral("input-preferences"), "PATCH",
                                 QStringLiteral("\"prefs-1\"\r\nX: y"), std::nullopt, foreign},
                      TargetCase{"lowerCaseId", QStringLiteral("input-dictionary/") + entryId.toLower(), "DELETE",
                                 std::nullopt, std::nullopt, foreign},
                      TargetCase{"idWithBraces", QStringLiteral("input-dictionary/{") + entryId + QLatin1Char('}'),
                                 "DELETE", std::nullopt, std::nullopt, foreign},
                      TargetCase{"deeperPath", dictionaryEntry + QStringLiteral("/x"), "PATCH", std::nullopt,
                                 std::nullopt, foreign},
                      TargetCase{"postToAnEntry", dictionaryEntry, "POST", std::nullopt, std::nullopt, foreign},
                      TargetCase{"deleteOfACollection", QStringLiteral("input-dictionary"), "DELETE", std::nullopt,
                                 std::nullopt, foreign},
                      TargetCase{"otherCollection", QStringLiteral("input-history/") + entryId, "DELETE", std::nullopt,
                                 std::nullopt, foreign}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputMutationMakers, MeanWhatTheyStore)
{
    const QByteArray body("{}");
    for (const InputMutation& change :
         {InputMutation::preferencesChange(body, 4), InputMutation::entryCreation(Collection::dictionary, id, body),
          InputMutation::entryEdit(Collection::snippets, id, 5, body),
          InputMutation::entryDeletion(Collection::dictionary, id, 6)}) {
        EXPECT_EQ(change.target, InputMutation::readTarget(change.path, change.method, change.etag, change.key))
            << change.method.toStdString() << " " << change.path.toStdString();
    }
    InputMutation edit = InputMutation::entryEdit(Collection::snippets, id, 5, body);
    edit.retag(6);
    EXPECT_EQ(edit.etag, QStringLiteral("\"entry-6\""));
    EXPECT_EQ(edit.target, InputMutation::readTarget(edit.path, edit.method, edit.etag, edit.key));
}

class NotJsonBodyTest : public ::testing::TestWithParam<const char*>
{
};

// An outbox body is outside text too: a creation whose body is no JSON is refused, even where the
// rest of the body reads as an entry.
TEST_P(NotJsonBodyTest, IsRefusedByReplay)
{
    InputCache cache;
    const QByteArray body = QByteArray(R"({"id":")") + entryId.toLatin1() +
                            R"(","term":"word","language_tag":"en","spoken_forms":[],"extra":)" + GetParam() + "}";
    const InputMutation creation = InputMutation::entryCreation(Collection::dictionary, id, body);
    EXPECT_THROW(InputCacheChanges::replay(creation, cache), InputDecodingError);
    EXPECT_TRUE(cache.dictionary.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bodies, NotJsonBodyTest,
                         ::testing::Values("1.", ".5", "2.e3", R"("\a")", "\"a\tb\"", "-01", "[1,]", "\"\xFF\""));

} // namespace
