#include "core/InputCredentials.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/WrenikRefreshError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

QString tokenWithPayload(const QByteArray& payload, int pieces = 3)
{
    QStringList parts{
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9"),
        QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))};
    while (parts.size() < pieces) {
        parts.append(QStringLiteral("c2lnbmF0dXJl"));
    }
    return parts.mid(0, pieces).join(u'.');
}

const QUuid user = QUuid::fromString(QStringLiteral("6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"));

TEST(InputCredentialsCoding, StoredSecretIsSortedSnakeCaseJson)
{
    InputCredentials c(QStringLiteral("acc"), QStringLiteral("ref"), 1700000000.5, 1800000000, user);
    c.generation = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const QByteArray json = InputCoding::makeEncoder().encode(c);
    EXPECT_EQ(json, QByteArray(R"({"access_token":"acc","expires_at":1700000000.5,)"
                               R"("generation":"0F8FAD5B-D9CB-469F-A165-70867728950E","refresh_expires_at":1800000000,)"
                               R"("refresh_token":"ref","user_id":"6F1C2A9E-2F52-4C8E-9B0B-7D3C1D2E4F50"})"));
    EXPECT_EQ(InputCoding::makeDecoder().decode<InputCredentials>(json), c);
}

TEST(InputCredentialsCoding, EveryKeyIsRequired)
{
    const InputCredentials c(QStringLiteral("a"), QStringLiteral("r"), 1, 2, user);
    const QJsonObject full = QJsonDocument::fromJson(InputCoding::makeEncoder().encode(c)).object();
    for (const QString& key : full.keys()) {
        QJsonObject partial = full;
        partial.remove(key);
        EXPECT_THROW(InputCoding::makeDecoder().decode<InputCredentials>(QJsonDocument(partial).toJson()),
                     InputDecodingError)
            << key.toStdString();
    }
}

TEST(InputCredentialsFreshness, FreshOnlyBeyondSixtySeconds)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    InputCredentials c(QStringLiteral("a"), QStringLiteral("r"), 1'700'000'061, 0, user);
    EXPECT_TRUE(c.isAccessTokenFresh(now));
    c.expiresAt = 1'700'000'060;
    EXPECT_FALSE(c.isAccessTokenFresh(now));
    EXPECT_NE(InputCredentials(QStringLiteral("a"), QStringLiteral("r"), 0, 0, user).generation,
              InputCredentials(QStringLiteral("a"), QStringLiteral("r"), 0, 0, user).generation);
}

struct SubjectCase
{
    const char* name;
    QString token;
    bool named;
};

class AccessTokenSubjectTest : public ::testing::TestWithParam<SubjectCase>
{
};

TEST_P(AccessTokenSubjectTest, ReadsOnlyACanonicalUuidSubject)
{
    const auto subject = accessTokenSubject(GetParam().token);
    if (GetParam().named) {
        EXPECT_EQ(subject, user);
    } else {
        EXPECT_FALSE(subject.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, AccessTokenSubjectTest,
    ::testing::Values(
        SubjectCase{"Valid", tokenWithPayload(R"({"sub":"6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"})"), true},
        SubjectCase{"UpperCase", tokenWithPayload(R"({"sub":"6F1C2A9E-2F52-4C8E-9B0B-7D3C1D2E4F50"})"), true},
        SubjectCase{"TwoPieces", tokenWithPayload(R"({"sub":"6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"})", 2), false},
        SubjectCase{"FourPieces", tokenWithPayload(R"({"sub":"6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"})", 4), false},
        SubjectCase{"EmptyPiecesDropped",
                    QStringLiteral("..") + tokenWithPayload(R"({"sub":"6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"})"), true},
        SubjectCase{"NumericSub", tokenWithPayload(R"({"sub":42})"), false},
        SubjectCase{"BracedSub", tokenWithPayload(R"({"sub":"{6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50}"})"), false},
        SubjectCase{"ArrayPayload", tokenWithPayload(R"(["6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50"])"), false},
        SubjectCase{"NotBase64", QStringLiteral("a.@@@@.c"), false},
        SubjectCase{"OneCharTooMany", QStringLiteral("a.abcde.c"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessTokenSubjectPadding, UnpaddedPiecesArePaddedBeforeDecoding)
{
    // 52 bytes of payload: its unpadded Base64 needs two "=" appended.
    const QByteArray payload = R"({"sub":"6f1c2a9e-2f52-4c8e-9b0b-7d3c1d2e4f50","a":1})";
    ASSERT_EQ(payload.size() % 3, 1);
    const QString token = tokenWithPayload(payload);
    ASSERT_EQ(token.split(u'.')[1].size() % 4, 2);
    EXPECT_EQ(accessTokenSubject(token), user);
}

TEST(WrenikRefreshIdentityTest, CredentialIdIsTheNamespacedSha256)
{
    EXPECT_EQ(WrenikRefreshIdentity::makeCredentialID(QStringLiteral("abc")),
              QStringLiteral("d0e59c42c48c6e537b2f4282146d23208978e8dacf7be68b5d0d7711d9b32d3c"));
    EXPECT_NE(WrenikRefreshIdentity::makeCredentialID(QStringLiteral("abd")),
              WrenikRefreshIdentity::makeCredentialID(QStringLiteral("abc")));
}

TEST(WrenikRefreshIdentityTest, MatchesTokenAndGenerationWhenItHasOne)
{
    const QUuid g1 = QUuid::createUuid();
    const QUuid g2 = QUuid::createUuid();
    const WrenikRefreshIdentity withGeneration(QStringLiteral("tok"), g1);
    EXPECT_TRUE(withGeneration.matches(QStringLiteral("tok"), g1));
    EXPECT_FALSE(withGeneration.matches(QStringLiteral("tok"), g2));
    EXPECT_FALSE(withGeneration.matches(QStringLiteral("tok"), std::nullopt));
    EXPECT_FALSE(withGeneration.matches(QStringLiteral("other"), g1));
    const WrenikRefreshIdentity tokenOnly(QStringLiteral("tok"), std::nullopt);
    EXPECT_TRUE(tokenOnly.matches(QStringLiteral("tok"), g2));
    EXPECT_TRUE(tokenOnly.matches(QStringLiteral("tok"), std::nullopt));
}

struct ErrorCase
{
    const char* name;
    int status;
    std::optional<QByteArray> codeHeader;
    std::optional<QByteArray> retryHeader;
    QByteArray body;
    QString code;
    std::optional<double> retryAfter;
    bool terminal;
    bool retryable;
};

class WrenikRefreshErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(WrenikRefreshErrorTest, ReadsTheAnswer)
{
    const auto& c = GetParam();
    const auto error = WrenikRefreshError::fromResponse(c.status, c.codeHeader, c.retryHeader, c.body,
                                                        WrenikRefreshIdentity(QStringLiteral("t"), std::nullopt));
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.retryAfter, c.retryAfter);
    EXPECT_EQ(error.isTerminal(), c.terminal);
    EXPECT_EQ(error.isRetryable(), c.retryable);
    EXPECT_EQ(error.errorDescription(), c.terminal ? QStringLiteral("Authentication failed")
                                                   : QStringLiteral("Connection failed, please try again later"));
    EXPECT_EQ(QString::fromUtf8(error.what()).contains(QStringLiteral("t\"")), false);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WrenikRefreshErrorTest,
    ::testing::Values(
        ErrorCase{
            "TerminalFromBody", 401, {}, {}, R"({"error_code":"SESSION_REVOKED"})", "SESSION_REVOKED", {}, true, false},
        ErrorCase{"HeaderWins",
                  401,
                  QByteArray("OTHER"),
                  {},
                  R"({"error_code":"SESSION_REVOKED"})",
                  "OTHER",
                  {},
                  false,
                  false},
        ErrorCase{"EmptyHeaderTakenAsSent",
                  401,
                  QByteArray(""),
                  {},
                  R"({"error_code":"SESSION_REVOKED"})",
                  "",
                  {},
                  false,
                  false},
        ErrorCase{"EmptyBody", 401, {}, {}, "", "REFRESH_UNKNOWN_ERROR", {}, false, false},
        ErrorCase{"ArrayBody",
                  401,
                  {},
                  {},
                  R"([{"error_code":"SESSION_REVOKED"}])",
                  "REFRESH_UNKNOWN_ERROR",
                  {},
                  false,
                  false},
        ErrorCase{"TerminalCodeNeeds401",
                  403,
                  {},
                  {},
                  R"({"error_code":"ACCOUNT_DISABLED"})",
                  "ACCOUNT_DISABLED",
                  {},
                  false,
                  false},
        ErrorCase{"RetryAfterNumber", 503, {}, QByteArray("5"), "", "REFRESH_UNKNOWN_ERROR", 5.0, false, true},
        ErrorCase{"RetryAfterFraction", 429, {}, QByteArray("1.5"), "", "REFRESH_UNKNOWN_ERROR", 1.5, false, true},
        ErrorCase{"RetryAfterNegative", 500, {}, QByteArray("-3"), "", "REFRESH_UNKNOWN_ERROR", -3.0, false, true},
        ErrorCase{"RetryAfterLeadingSpace", 503, {}, QByteArray(" 5"), "", "REFRESH_UNKNOWN_ERROR", {}, false, true},
        ErrorCase{"RetryAfterTrailingText", 503, {}, QByteArray("5s"), "", "REFRESH_UNKNOWN_ERROR", {}, false, true},
        ErrorCase{"RetryAfterHttpDate",
                  503,
                  {},
                  QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"),
                  "",
                  "REFRESH_UNKNOWN_ERROR",
                  {},
                  false,
                  true},
        ErrorCase{"NotRetryable", 404, {}, {}, "", "REFRESH_UNKNOWN_ERROR", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The retry hint is read the same on a desktop whose locale writes numbers with a decimal comma.
TEST(WrenikRefreshErrorRetryAfter, ReadsTheSameUnderADecimalCommaLocale)
{
    const QTemporaryDir locales;
    const QString german = QDir(locales.path()).filePath(QStringLiteral("de_DE.UTF-8"));
    QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("de_DE"),
                                                    QStringLiteral("-f"), QStringLiteral("UTF-8"), german});
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::string(std::localeconv()->decimal_point) == ",";
    const auto fraction = WrenikRefreshError::parseRetryAfter("1.5");
    const auto comma = WrenikRefreshError::parseRetryAfter("1,5");
    std::setlocale(LC_NUMERIC, previous.c_str());
    qunsetenv("LOCPATH");
    if (!switched) {
        GTEST_SKIP() << "no locale with a decimal comma could be made (package locales)";
    }
    EXPECT_EQ(fraction, 1.5);
    EXPECT_EQ(comma, std::nullopt);
}

} // namespace
