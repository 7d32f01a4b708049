/*
 * Checks how the client describes itself to the service: which values are taken from the
 * application's info entries, how the system version is put into three numbers, and which headers
 * end up on a request. make() gathers the raw values, headers() trims and filters them, and
 * apply() puts them on a request together with a request ID. The last test covers the general rule
 * for header values in HttpRequest.
 */
#include "core/WrenikClientContext.h"
#include "core/ApplicationInfo.h"
#include "core/HttpRequest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Fixes all values but the version, so a test that varies the version can tell its effect from
// that of the others. The build "7" is what the version tests check as the unaffected neighbour.
WrenikClientContext contextWithVersion(std::optional<QString> version)
{
    return WrenikClientContext(QStringLiteral("wrenik-macos"), QStringLiteral("macOS"), std::move(version),
                               QStringLiteral("7"), QStringLiteral("12.0.0"), std::nullopt);
}

struct VersionCase
{
    const char* name;
    std::optional<QString> version;
    // Empty when the header must be missing altogether, not sent with an empty value.
    std::optional<QByteArray> header;
};

class ClientVersionHeader : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(ClientVersionHeader, IsTrimmedOrLeftOutWhole)
{
    const auto& param = GetParam();
    const auto headers = contextWithVersion(param.version).headers();
    if (param.header) {
        EXPECT_EQ(headers.value("X-Client-Version"), *param.header);
    } else {
        EXPECT_FALSE(headers.contains("X-Client-Version"));
    }
    // The other headers never suffer from a bad version.
    EXPECT_EQ(headers.value("X-Client-Build"), "7");
}

// The length limit applies after trimming: two spaces, 128 letters and one space make 131
// characters, yet the header is sent with its 128 letters. A character that is not allowed inside
// the text, such as the tab in "1.0\t2", drops the whole header instead of being cut out.
INSTANTIATE_TEST_SUITE_P(
    Values, ClientVersionHeader,
    ::testing::Values(VersionCase{"Trimmed", QStringLiteral(" 2.4.1\n"), QByteArray("2.4.1")},
                      VersionCase{"InnerSpaceKept", QStringLiteral("2.4 beta"), QByteArray("2.4 beta")},
                      VersionCase{"Absent", std::nullopt, std::nullopt}, VersionCase{"Empty", QString(), std::nullopt},
                      VersionCase{"OnlyWhiteSpace", QStringLiteral(" \t\n"), std::nullopt},
                      VersionCase{"NonAscii", QStringLiteral("1.0\u03B2"), std::nullopt},
                      VersionCase{"InnerTab", QStringLiteral("1.0\t2"), std::nullopt},
                      VersionCase{"ControlCharacter", QStringLiteral("1.0\u0001"), std::nullopt},
                      VersionCase{"Exactly128", QString(128, u'a'), QByteArray(128, 'a')},
                      VersionCase{"Over128", QString(129, u'a'), std::nullopt},
                      VersionCase{"Exactly128AfterTrimming", QStringLiteral("  ") + QString(128, u'b') + u' ',
                                  QByteArray(128, 'b')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrenikClientContextHeaders, CarriesTheFiveIdentityHeadersAndNeverTheRelease)
{
    const WrenikClientContext context(QStringLiteral("wrenik-macos"), QStringLiteral("macOS"), QStringLiteral("0.9.0"),
                                      QStringLiteral("42"), QStringLiteral("12.4.0"), QStringLiteral("abc123"));
    const QMap<QByteArray, QByteArray> expected{{"X-Client-ID", "wrenik-macos"},
                                                {"X-Client-Platform", "macOS"},
                                                {"X-Client-Version", "0.9.0"},
                                                {"X-Client-Build", "42"},
                                                {"X-OS-Version", "12.4.0"}};
    // The whole map is compared, so a sixth header carrying the release "abc123" would fail the
    // test just as a missing one would.
    EXPECT_EQ(context.headers(), expected);
}

TEST(WrenikClientContextMake, ReadsTextEntriesOnly)
{
    // The build is given as a number on purpose, next to a version with white space around it, to
    // show that make() filters by type but does not trim.
    const ApplicationInfo info(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral(" 2.4.1\n")},
                                           {QStringLiteral("CFBundleVersion"), 118}});
    const auto context = WrenikClientContext::make(info);
    EXPECT_EQ(context.clientID, QStringLiteral("wrenik-macos"));
    EXPECT_EQ(context.platform, QStringLiteral("macOS"));
    // The stored version keeps its space and newline; trimming happens when the headers are made,
    // as the later check for "2.4.1" shows.
    EXPECT_EQ(context.version, QStringLiteral(" 2.4.1\n"));
    EXPECT_FALSE(context.build.has_value()) << "a number is no text";
    EXPECT_FALSE(context.headers().contains("X-Client-Build"));
    EXPECT_EQ(context.headers().value("X-Client-Version"), "2.4.1");
    // The value comes from the machine that runs the test, so its form can be checked but not its
    // numbers.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(context.osVersion).hasMatch())
        << context.osVersion.toStdString();
}

TEST(WrenikClientContextMake, SourceRevisionWinsOverReleaseSHA)
{
    const QString revision = QStringLiteral("QuibrelSourceRevision");
    const QString release = QStringLiteral("WRENIK_RELEASE_SHA");
    // Both entries are present here, then the release alone, then a revision of the wrong type. In
    // the last case the number 5 is passed over and the lookup goes on to "bbb", so an unusable
    // first entry does not hide the second.
    EXPECT_EQ(WrenikClientContext::make(
                  ApplicationInfo({{revision, QStringLiteral("aaa")}, {release, QStringLiteral("bbb")}}))
                  .releaseSHA,
              QStringLiteral("aaa"));
    EXPECT_EQ(WrenikClientContext::make(ApplicationInfo({{release, QStringLiteral("bbb")}})).releaseSHA,
              QStringLiteral("bbb"));
    EXPECT_EQ(WrenikClientContext::make(ApplicationInfo({{revision, 5}, {release, QStringLiteral("bbb")}})).releaseSHA,
              QStringLiteral("bbb"));
    const auto context = WrenikClientContext::make(ApplicationInfo({{revision, QStringLiteral("aaa")}}));
    // The revision is kept in the context but must not leave with a request, whatever the header's
    // name.
    for (const auto& value : context.headers()) {
        EXPECT_NE(value, "aaa");
    }
}

TEST(WrenikClientContextMake, TheApplicationReportsItsBuiltVersion)
{
    // Reads the info of the running test program, so this fails when the build does not supply a
    // version of three numbers.
    const auto context = WrenikClientContext::make(ApplicationInfo::main());
    ASSERT_TRUE(context.version.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(*context.version).hasMatch());
    EXPECT_TRUE(context.build.has_value());
}

struct OSVersionCase
{
    const char* productVersion;
    const char* kernelVersion;
    const char* expected;
};

class OSVersion : public ::testing::TestWithParam<OSVersionCase>
{
};

TEST_P(OSVersion, HasThreeNumericParts)
{
    const auto& param = GetParam();
    EXPECT_EQ(WrenikClientContext::osVersionFrom(QString::fromUtf8(param.productVersion),
                                                 QString::fromUtf8(param.kernelVersion)),
              QString::fromUtf8(param.expected));
}

INSTANTIATE_TEST_SUITE_P(Values, OSVersion,
                         ::testing::Values(OSVersionCase{"12", "6.1.0-18-amd64", "12.0.0"},
                                           OSVersionCase{"22.04", "6.5.0-14-generic", "22.4.0"},
                                           OSVersionCase{"39.1.2.7", "6.5.0", "39.1.2"},
                                           OSVersionCase{"unknown", "6.1.0-18-amd64", "6.1.0"},
                                           OSVersionCase{"", "6.9-arch1-1", "6.9.0"},
                                           OSVersionCase{"rolling", "", "0.0.0"}));

TEST(WrenikClientContextApply, AddsAFreshLowerCaseRequestIdUnlessOneIsSet)
{
    const auto context = contextWithVersion(QStringLiteral("1.0.0"));
    // Anchored at both ends and without upper-case letters, so braces or the upper-case form of a
    // UUID would fail.
    const QRegularExpression lowerUuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

    HttpRequest first(QUrl(QStringLiteral("https://api.example.com/v1/input")));
    HttpRequest second(first.url);
    context.apply(first);
    context.apply(second);
    // A missing header becomes empty text, which fails the pattern below with a clear message
    // instead of reading an empty optional.
    const QByteArray firstID = first.header("X-Request-ID").value_or(QByteArray());
    EXPECT_TRUE(lowerUuid.match(QString::fromLatin1(firstID)).hasMatch()) << firstID.toStdString();
    EXPECT_NE(firstID, second.header("X-Request-ID"));

    HttpRequest preset(first.url);
    // The name is in lower case and the value is no UUID: a caller's ID has to be found whatever
    // the case of its name, and is kept without being checked or rewritten.
    preset.setHeader("x-request-id", "CALLER-ID");
    context.apply(preset);
    EXPECT_EQ(preset.header("X-Request-ID"), QByteArray("CALLER-ID"));
}

TEST(WrenikClientContextApply, ApplyingTwiceSetsEachHeaderOnceAndKeepsTheRequestId)
{
    HttpRequest request(QUrl(QStringLiteral("https://api.example.com/v1/input")));
    // An older version under a lower-case name, which apply() has to replace and not merely add
    // to.
    request.setHeader("x-client-version", "0.0.1");
    contextWithVersion(QStringLiteral("1.0.0")).apply(request);
    const auto requestID = request.header("X-Request-ID");
    // The second context differs in its version, so the test can see that identity headers are
    // overwritten while the request ID from the first call stays.
    contextWithVersion(QStringLiteral("2.0.0")).apply(request);

    EXPECT_EQ(request.header("X-Request-ID"), requestID);
    EXPECT_EQ(request.header("X-Client-Version"), QByteArray("2.0.0"));
    QMap<QByteArray, int> counts;
    for (const auto& [name, value] : request.headers()) {
        // Names are folded to lower case before counting; "x-client-version" and
        // "X-Client-Version" kept side by side would count as 2.
        ++counts[name.toLower()];
    }
    // The five identity headers and the request ID.
    EXPECT_EQ(counts.size(), 6);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

TEST(HttpHeaderValue, OnlyTextWithoutControlCharactersMaySendAsAValue)
{
    for (const QString& safe :
         {QString(), QStringLiteral("\"entry-3\""), QStringLiteral("application/json; charset=utf-8"),
          QStringLiteral("caf\u00e9 \u2713")}) {
        EXPECT_TRUE(HttpRequest::isSafeHeaderValue(safe)) << safe.toStdString();
    }
    // A carriage return with a line feed would end the header line and begin another one. The tab,
    // NUL and DEL are refused by the same rule, though they break no line.
    for (const QString& unsafe :
         {QStringLiteral("\"a\"\r\nX-Injected: 1"), QStringLiteral("a\nb"), QStringLiteral("tab\there"),
          QStringLiteral("nul") + QChar(0), QStringLiteral("del\x7f")}) {
        EXPECT_FALSE(HttpRequest::isSafeHeaderValue(unsafe)) << unsafe.toStdString();
    }
}

} // namespace
