/*
 * Checks how an account's stored entry turns into translation preferences and back. The
 * parameterized cases pass a map to apply and compare the outcome with the defaults after a small
 * change, so each case states only what differs. Other tests cover the JSON form and the size
 * limits of the display settings, which the entry carries as bytes, and the way through a settings
 * file. Entries with the earlier keys original and size are still understood, but entry writes the
 * current keys alone.
 */
#include "translation/TranslationPreferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Settings = TranslationDisplaySettings;
using Values = TranslationPreferences::Values;

// NaN is unequal even to itself, so the cases that feed it in expect a default and not NaN.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double translationPreferencesTestInfinity = std::numeric_limits<double>::infinity();

// The names under which the modes stand in the stored JSON. Their order here has no effect,
// because the maps and JSON objects built from them sort their keys.
const QStringList modeKeys{QStringLiteral("microphone"), QStringLiteral("conversation"), QStringLiteral("systemAudio"),
                           QStringLiteral("media")};

// The values of an account that stored nothing, with every mode's display settings written out.
Values defaults()
{
    // Values are compared as a whole, so each mode needs its entry here even where nothing differs
    // from the default.
    Values values;
    for (const QString& mode : modeKeys) {
        values.displayPreferences.insert(mode, Settings{});
    }
    return values;
}

// The arguments follow the order of the struct's members. The two sizes and the two flags have the
// same types, so a swapped pair would still compile.
Settings settings(Settings::Layout layout, Settings::Content content, double fontSize, bool bold,
                  double overlayFontSize, bool overlayBold)
{
    return Settings{layout, content, fontSize, bold, overlayFontSize, overlayBold};
}

// Layout and content are plain strings, so a case can store a name that no enum value has, such as
// "grid". Both bold flags are true where the defaults say false, which shows whether the stored
// settings or the defaults were taken.
QJsonObject storedForm(const QString& layout, const QString& content, double fontSize, double overlayFontSize)
{
    return QJsonObject{{QStringLiteral("layout"), layout},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("fontSize"), fontSize},
                       {QStringLiteral("bold"), true},
                       {QStringLiteral("overlayFontSize"), overlayFontSize},
                       {QStringLiteral("overlayBold"), true}};
}

QByteArray data(const QJsonObject& object)
{
    // The byte form in which an entry carries its display settings.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The four modes stored, each as `each` gives it.
QJsonObject everyMode(const std::function<QJsonObject(const QString&)>& each)
{
    QJsonObject object;
    for (const QString& mode : modeKeys) {
        object.insert(mode, each(mode));
    }
    return object;
}

TEST(TranslationDisplaySettingsTest, DefaultsAndRawValues)
{
    EXPECT_EQ(Settings{}, settings(Settings::Layout::subtitles, Settings::Content::bilingual, 20, false, 22, false));
    EXPECT_EQ(rawValue(Settings::Layout::text), QStringLiteral("text"));
    EXPECT_EQ(rawValue(Settings::Content::translation), QStringLiteral("translation"));
    EXPECT_EQ(displayContentFromRawValue(u"original"), Settings::Content::original);
    // Raw values are matched with their case: the capital S is enough to make the name unknown.
    EXPECT_EQ(displayLayoutFromRawValue(u"Subtitles"), std::nullopt);
}

// One value goes into both sizes, but two results are expected because the limits differ: 12 to 32
// for the font and 14 to 36 for the overlay.
struct ClampCase
{
    const char* name;
    double value;
    double fontSize;
    double overlayFontSize;
};

class DisplaySizeClamping : public testing::TestWithParam<ClampCase>
{
};

TEST_P(DisplaySizeClamping, KeepsBothSizesWithinTheirLimits)
{
    const ClampCase& c = GetParam();
    Settings given;
    given.fontSize = c.value;
    given.overlayFontSize = c.value;
    const Settings clamped = given.clamped();
    EXPECT_EQ(clamped.fontSize, c.fontSize);
    EXPECT_EQ(clamped.overlayFontSize, c.overlayFontSize);
}

// A value of 40 is cut to 32 and 36, and 10 is raised to 12 and 14. The value 12 is just allowed
// for the font but still too small for the overlay. Values that are not finite take the defaults
// 20 and 22, not the nearest limit, even for the infinities.
INSTANTIATE_TEST_SUITE_P(Sizes, DisplaySizeClamping,
                         testing::Values(ClampCase{"within", 25, 25, 25}, ClampCase{"large", 40, 32, 36},
                                         ClampCase{"small", 10, 12, 14}, ClampCase{"lowerLimits", 12, 12, 14},
                                         ClampCase{"notANumber", nan, 20, 22},
                                         ClampCase{"infinite", translationPreferencesTestInfinity, 20, 22},
                                         ClampCase{"negativeInfinite", -translationPreferencesTestInfinity, 20, 22}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationDisplaySettingsTest, StoredFormRoundTripsAndNeedsEveryKeyWithItsType)
{
    const Settings given = settings(Settings::Layout::text, Settings::Content::original, 18.5, true, 30, false);
    const QJsonObject json = given.toJson();
    // QJsonObject lists its keys sorted, so this comparison does not depend on the order of
    // writing.
    EXPECT_EQ(json.keys(), (QStringList{"bold", "content", "fontSize", "layout", "overlayBold", "overlayFontSize"}));
    EXPECT_EQ(json.value("layout").toString(), "text");
    EXPECT_EQ(Settings::fromJson(json), given);

    QJsonObject extra = json;
    extra.insert("colour", "red");
    // A key that is not known is passed over and does not spoil the rest.
    EXPECT_EQ(Settings::fromJson(extra), given);

    // Each pair breaks one key in its own way: a number for a flag, text for a number, a content
    // name that does not exist, and null.
    for (const auto& [key, bad] :
         std::initializer_list<std::pair<QString, QJsonValue>>{{"bold", QJsonValue(0)},
                                                               {"fontSize", QJsonValue("20")},
                                                               {"content", QJsonValue("both")},
                                                               {"layout", QJsonValue(QJsonValue::Null)}}) {
        QJsonObject broken = json;
        // Replaces the good value, so only this key is wrong. Further down the key is removed, and
        // a missing key must be refused just like a bad one.
        broken.insert(key, bad);
        EXPECT_EQ(Settings::fromJson(broken), std::nullopt) << key.toStdString();
        broken.remove(key);
        EXPECT_EQ(Settings::fromJson(broken), std::nullopt) << key.toStdString();
    }
}

// One stored entry and the values it applies as.
struct EntryCase
{
    const char* name;
    QVariantMap entry;
    // Changes a full set of defaults in place. An empty function therefore says that the entry has
    // no effect at all.
    std::function<void(Values&)> expected;
};

class AppliedEntry : public testing::TestWithParam<EntryCase>
{
};

TEST_P(AppliedEntry, GivesTheValues)
{
    const EntryCase& c = GetParam();
    Values expected = defaults();
    c.expected(expected);
    EXPECT_EQ(TranslationPreferences::apply(c.entry), expected);
}

void everyModeIs(Values& values, const Settings& settings)
{
    for (const QString& mode : modeKeys) {
        values.displayPreferences.insert(mode, settings);
    }
}

// What the earlier keys can express: the content and the overlay size. All the rest stays at its
// default.
Settings legacy(Settings::Content content, double overlayFontSize)
{
    Settings result;
    result.content = content;
    result.overlayFontSize = overlayFontSize;
    return result;
}

// In the earlier form, original as false means translation alone, and true or absent means
// bilingual. The size goes to the overlay within its limits, so 40 gives 36 and 10 gives 14.
// Values of the wrong type count as absent: "30" as text is not read as a number. A speed has to
// be a finite number but has no range, which is why -3 is kept while NaN and infinity leave the
// default.
INSTANTIATE_TEST_SUITE_P(
    Entries, AppliedEntry,
    testing::Values(
        EntryCase{"none", {}, [](Values&) {}},
        EntryCase{"current",
                  {{"source", "de"},
                   {"target", "ja"},
                   {"speak", true},
                   {"speed", 1.5},
                   {"strongNoiseReduction", true},
                   {"displaySettings",
                    data(everyMode([](const QString&) { return storedForm("text", "translation", 24, 30); }))}},
                  [](Values& v) {
                      v.source = "de";
                      v.target = "ja";
                      v.speak = true;
                      v.speechSpeed = 1.5;
                      v.strongNoiseReduction = true;
                      everyModeIs(v,
                                  settings(Settings::Layout::text, Settings::Content::translation, 24, true, 30, true));
                  }},
        EntryCase{"earlierVersion",
                  {{"original", false}, {"size", 40}},
                  [](Values& v) { everyModeIs(v, legacy(Settings::Content::translation, 36)); }},
        EntryCase{"earlierOriginalShown",
                  {{"original", true}, {"size", 30.0}},
                  [](Values& v) { everyModeIs(v, legacy(Settings::Content::bilingual, 30)); }},
        EntryCase{"earlierSizeSmall",
                  {{"size", 10}},
                  [](Values& v) { everyModeIs(v, legacy(Settings::Content::bilingual, 14)); }},
        EntryCase{"earlierSizeNotANumber", {{"size", nan}}, [](Values&) {}},
        EntryCase{"earlierSizeAsText", {{"size", "30"}, {"original", "false"}}, [](Values&) {}},
        EntryCase{"speedInteger", {{"speed", 2}}, [](Values& v) { v.speechSpeed = 2; }},
        EntryCase{"speedAsText", {{"speed", "1.5"}}, [](Values&) {}},
        EntryCase{"speedNotANumber", {{"speed", nan}}, [](Values&) {}},
        EntryCase{"speedInfinite", {{"speed", translationPreferencesTestInfinity}}, [](Values&) {}},
        EntryCase{"speedNegative", {{"speed", -3.0}}, [](Values& v) { v.speechSpeed = -3; }},
        EntryCase{"wrongTypes",
                  {{"source", 5}, {"target", QVariant()}, {"speak", "true"}, {"strongNoiseReduction", 1}},
                  [](Values&) {}},
        EntryCase{"fontSizesClamped",
                  {{"displaySettings", data(everyMode([](const QString& mode) {
                        // Each mode is clamped by itself: media goes from 50 and 100 to 32 and 36,
                        // microphone from 8 and 10 to 12 and 14, and the other two are within the
                        // limits already.
                        return mode == "media"        ? storedForm("subtitles", "bilingual", 50, 100)
                               : mode == "microphone" ? storedForm("subtitles", "bilingual", 8, 10)
                                                      : storedForm("subtitles", "bilingual", 20, 22);
                    }))}},
                  [](Values& v) {
                      // Covers all four modes first; the lines after it then correct the two that
                      // were clamped. The reverse order would wipe out those corrections.
                      everyModeIs(
                          v, settings(Settings::Layout::subtitles, Settings::Content::bilingual, 20, true, 22, true));
                      v.displayPreferences["media"].fontSize = 32;
                      v.displayPreferences["media"].overlayFontSize = 36;
                      v.displayPreferences["microphone"].fontSize = 12;
                      v.displayPreferences["microphone"].overlayFontSize = 14;
                  }},
        EntryCase{"oneModeLacksAKey",
                  {{"original", false}, {"size", 30}, {"displaySettings", data(everyMode([](const QString& mode) {
                                                           QJsonObject stored = storedForm("text", "original", 24, 24);
                                                           // A single key missing in one mode makes the whole
                                                           // stored object unusable. All four modes then fall
                                                           // back to the earlier keys, not just this one.
                                                           if (mode == "conversation") {
                                                               stored.remove("overlayBold");
                                                           }
                                                           return stored;
                                                       }))}},
                  [](Values& v) { everyModeIs(v, legacy(Settings::Content::translation, 30)); }},
        EntryCase{"badRawValue",
                  {{"displaySettings", data(QJsonObject{{"media", storedForm("grid", "original", 24, 24)}})}},
                  [](Values&) {}},
        EntryCase{"someModesAndOthersDropped",
                  {{"original", false},
                   {"displaySettings", data(QJsonObject{{"media", storedForm("text", "original", 24, 24)},
                                                        {"browser", storedForm("text", "original", 24, 24)}})}},
                  [](Values& v) {
                      // The modes without a stored form take the earlier keys, here translation
                      // with the default overlay size of 22. The unknown mode "browser" leaves no
                      // trace.
                      everyModeIs(v, legacy(Settings::Content::translation, 22));
                      // Where a mode has its own stored form, it wins over the earlier keys:
                      // original stays the content although the old flag says false.
                      v.displayPreferences["media"] =
                          settings(Settings::Layout::text, Settings::Content::original, 24, true, 24, true);
                  }},
        EntryCase{"displaySettingsAsText",
                  {{"displaySettings",
                    QString::fromUtf8(data(QJsonObject{{"media", storedForm("text", "original", 24, 24)}}))}},
                  [](Values&) {}},
        EntryCase{"displaySettingsEmpty", {{"displaySettings", QByteArray()}}, [](Values&) {}},
        EntryCase{"displaySettingsNotAnObject", {{"displaySettings", QByteArray("[1,2]")}}, [](Values&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationPreferencesTest, EntryHoldsExactlyTheSixCurrentKeys)
{
    // Starts from the earlier keys, to show that they are turned into display settings and not
    // carried into the new entry.
    const Values applied = TranslationPreferences::apply({{"original", false}, {"size", 40}, {"speed", 1.25}});
    const QVariantMap entry = TranslationPreferences::entry(applied);
    EXPECT_EQ(entry.keys(),
              (QStringList{"displaySettings", "source", "speak", "speed", "strongNoiseReduction", "target"}));
    // The types are checked apart from the values, because apply ignores a value of the wrong
    // type.
    EXPECT_EQ(entry.value("source").typeId(), QMetaType::QString);
    EXPECT_EQ(entry.value("speak").typeId(), QMetaType::Bool);
    EXPECT_EQ(entry.value("speed").typeId(), QMetaType::Double);
    EXPECT_EQ(entry.value("speed").toDouble(), 1.25);
    ASSERT_EQ(entry.value("displaySettings").typeId(), QMetaType::QByteArray);

    const QByteArray json = entry.value("displaySettings").toByteArray();
    // Written compactly, with no line breaks.
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.keys(), (QStringList{"conversation", "media", "microphone", "systemAudio"}));
    // The earlier flag false has become translation here, and the size 40 has become 36 in the
    // line below.
    EXPECT_EQ(object.value("media").toObject().value("content").toString(), "translation");
    EXPECT_EQ(object.value("media").toObject().value("overlayFontSize").toDouble(), 36);
    // Applying what was saved gives the same values: the earlier keys live on only in what they gave.
    EXPECT_EQ(TranslationPreferences::apply(entry), applied);
}

TEST(TranslationPreferencesTest, DisplaySettingsThatCannotBeEncodedAreStoredAsEmptyData)
{
    Values values = defaults();
    // JSON has no way to write NaN, so one such size is enough to make the display settings
    // impossible to encode.
    values.displayPreferences["media"].fontSize = nan;
    const QVariantMap entry = TranslationPreferences::entry(values);
    // The key is still there with its usual type, but holds no bytes. Reading it back gives the
    // defaults for every mode, including those that could have been encoded.
    EXPECT_EQ(entry.value("displaySettings").typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(entry.value("displaySettings").toByteArray().isEmpty());
    EXPECT_EQ(TranslationPreferences::apply(entry), defaults());
}

TEST(TranslationPreferencesTest, DisplaySettingsOfAModeOrTheDefaults)
{
    const QMap<QString, Settings> stored{{"media", legacy(Settings::Content::original, 30)}};
    EXPECT_EQ(TranslationPreferences::displaySettings(stored, TranslationMode::media),
              legacy(Settings::Content::original, 30));
    // A mode missing from the map gets the plain defaults, not the settings of some other mode.
    EXPECT_EQ(TranslationPreferences::displaySettings(stored, TranslationMode::conversation), Settings{});
}

TEST(TranslationPreferencesTest, EntryKeepsItsTypesInAReopenedSettingsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("Quibrel.conf");
    // A fixed id in lower case, so the key expected below can be spelled out: the id appears there
    // in capitals and without braces.
    const QUuid account = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    const QUuid other = QUuid::createUuid();

    Values values = defaults();
    values.source = "fr";
    values.speak = true;
    values.speechSpeed = 0.75;
    // The sizes lie within the limits, 31.5 below 32 and 14 exactly on the lower one, so clamping
    // on the way back changes nothing and the final comparison can be exact.
    values.displayPreferences["conversation"] =
        settings(Settings::Layout::text, Settings::Content::original, 31.5, true, 14, false);
    {
        // The inner scope closes this object before the file is opened again. Inside it the name
        // hides the helper function settings, which is why the values are built before.
        QSettings settings(path, QSettings::IniFormat);
        // An entry in the earlier form stands under the same key first. The save has to replace
        // it, not merge into it, and the six keys checked below prove that.
        settings.setValue(TranslationPreferences::key(account), QVariantMap{{"original", false}, {"size", 40}});
        TranslationPreferences::save(settings, account, values);
        // Writes to the file now, so that the status also covers an error in writing.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QSettings reopened(path, QSettings::IniFormat);
    EXPECT_EQ(reopened.allKeys(), QStringList{"translation-preferences-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"});
    // An account without an entry gets nothing, which the caller can tell from an entry full of
    // defaults.
    EXPECT_EQ(TranslationPreferences::load(reopened, other), std::nullopt);
    const std::optional<QVariantMap> loaded = TranslationPreferences::load(reopened, account);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->keys(),
              (QStringList{"displaySettings", "source", "speak", "speed", "strongNoiseReduction", "target"}));
    // A single flag or number in an INI file comes back as text. Inside a map QSettings stores
    // each value together with its type, and these checks would fail if the preferences were
    // written one by one.
    EXPECT_EQ(loaded->value("source").typeId(), QMetaType::QString);
    EXPECT_EQ(loaded->value("speak").typeId(), QMetaType::Bool);
    EXPECT_EQ(loaded->value("speed").typeId(), QMetaType::Double);
    EXPECT_EQ(loaded->value("strongNoiseReduction").typeId(), QMetaType::Bool);
    EXPECT_EQ(loaded->value("displaySettings").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(TranslationPreferences::apply(*loaded), values);
}

TEST(TranslationPreferencesTest, AnEntryThatIsNoMapIsNone)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath("Quibrel.conf"), QSettings::IniFormat);
    const QUuid account = QUuid::createUuid();
    // The right key with a value that is not a map; load has to answer as if nothing were stored.
    settings.setValue(TranslationPreferences::key(account), QStringLiteral("en"));
    EXPECT_EQ(TranslationPreferences::load(settings, account), std::nullopt);
}

} // namespace
