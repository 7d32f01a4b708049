/*
 * Checks the values a provider sign-in is built from: random tokens, the code challenge, the
 * authorize address and the code taken from the callback URL. Neither a network nor an event loop
 * is needed, since the tests call functions and compare what they return or throw. The callback
 * checks share one state token, and callbackFailure turns a thrown error into a value, so that one
 * table can hold accepted and refused URLs side by side. The URL parser and the error texts for
 * the user are checked at the end.
 */
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "service/URLComponents.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Holds only letters, digits, "-" and "_", so it can be put into a query without percent-encoding.
const QString state = QStringLiteral("s7Jq-3_kP0aWcXe9LmNb2RtYuVi4OoZh1GfDsAa8QwE");

// An empty result means the URL was accepted; the code itself is dropped. Another type of
// exception is not caught here and fails the calling test.
std::optional<MacProviderError::Kind> callbackFailure(const QString& url)
{
    try {
        MacProviderSignIn::callbackCode(url, state);
    } catch (const MacProviderError& error) {
        return error.kind;
    }
    return std::nullopt;
}

// The query is appended as it is, so callers must percent-encode their values first.
QString callback(const QString& query)
{
    return QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?") + query;
}

} // namespace

TEST(ProviderSignInValues, RandomTokensAreUrlSafeAndDistinct)
{
    // 43 characters is what 32 bytes take in base64url without padding: 256 bits at 6 bits a
    // character, rounded up.
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = MacProviderSignIn::randomToken();
        EXPECT_TRUE(alphabet.match(token).hasMatch()) << token.toStdString();
        seen.insert(token);
    }
    // The set drops duplicates, so a single repeated token would leave 49.
    EXPECT_EQ(seen.size(), 50);
}

TEST(ProviderSignInValues, CodeChallengeIsTheS256OfTheVerifier)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(MacProviderSignIn::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(ProviderSignInValues, AuthorizeAddressCarriesTheValuesInOrder)
{
    // The verifier of the test above, so its challenge is known. Only the challenge may appear in
    // the address; the verifier is not among the expected items.
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const QUrl url =
        MacProviderSignIn::authorizeURL(QUrl(QStringLiteral("https://api.example.com/v1")), QStringLiteral("the-state"),
                                        QStringLiteral("the-nonce"), verifier);

    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("api.example.com"));
    // The path of the base address, /v1, is kept and extended, not replaced.
    EXPECT_EQ(url.path(), QStringLiteral("/v1/identity/apple/native/authorize"));
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("state"), QStringLiteral("the-state")},
        {QStringLiteral("nonce"), QStringLiteral("the-nonce")},
        {QStringLiteral("code_challenge"), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM")},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("redirect_uri"), QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple")},
    };
    // Comparing lists checks the order too, and an additional item would fail as well.
    EXPECT_EQ(items, expected);
}

TEST(ProviderSignInValues, CallbackCodeAcceptsUpTo512Bytes)
{
    const QString longest(512, u'c');
    EXPECT_EQ(MacProviderSignIn::callbackCode(callback("state=" + state + "&code=" + longest), state), longest);
    // One more letter makes 513 bytes, which is refused and not shortened.
    EXPECT_EQ(callbackFailure(callback("state=" + state + "&code=" + longest + "c")),
              MacProviderError::Kind::invalidResponse);
    // Bytes, not characters: 256 two-byte characters fit, one more does not.
    const QString wide = QString(256, QChar(0xe9));
    // U+00E9 is C3 A9 in UTF-8, so each character becomes the six characters %C3%A9. The encoded
    // text is 1536 characters long but decodes to 512 bytes, which shows that the limit applies
    // after decoding. One more character makes 514 bytes.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(wide));
    EXPECT_EQ(MacProviderSignIn::callbackCode(callback("state=" + state + "&code=" + encoded), state), wide);
    EXPECT_EQ(callbackFailure(callback("state=" + state + "&code=" + encoded + "%C3%A9")),
              MacProviderError::Kind::invalidResponse);
}

TEST(ProviderSignInValues, CallbackCodeDecodesTheCodeAndIgnoresOtherItems)
{
    // The state may follow the code, and an unknown item without a value does no harm.
    EXPECT_EQ(MacProviderSignIn::callbackCode(callback("code=ab%2Fc%2Bd&extra&state=" + state), state),
              QStringLiteral("ab/c+d"));
}

struct CallbackCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    QString url;
    // Empty when the URL must be accepted.
    std::optional<MacProviderError::Kind> failure;
};

class CallbackChecks : public testing::TestWithParam<CallbackCase>
{
};

TEST_P(CallbackChecks, Outcome)
{
    EXPECT_EQ(callbackFailure(GetParam().url), GetParam().failure) << GetParam().url.toStdString();
}

// The constants from here to the table are initialized from top to bottom, and good uses state
// from the top of the file, so their order matters.
const auto invalid = MacProviderError::Kind::invalidResponse;
const auto cancelled = MacProviderError::Kind::cancelled;
const QString base = QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple");
// Starts with the question mark, so that a case can change the scheme, host or path in front of
// it.
const QString good = QStringLiteral("?state=") + state + QStringLiteral("&code=abc");

// An error item means cancelled only if the state matches and its one value is access_denied; it
// then wins even over a code. A repeated state, code or error is refused, even when both values
// are equal. The address is compared as written: "%61pple" decodes to the right path and "auth:"
// names no port, yet both are refused, as is a lone "#" at the end.
INSTANTIATE_TEST_SUITE_P(
    ProviderSignInValues, CallbackChecks,
    testing::Values(
        CallbackCase{"Accepted", base + good, std::nullopt},
        CallbackCase{"RefusedWithRightState", base + "?state=" + state + "&error=access_denied", cancelled},
        CallbackCase{"RefusalBeatsACode", base + "?state=" + state + "&code=abc&error=access_denied", cancelled},
        CallbackCase{"OtherError", base + "?state=" + state + "&error=server_error", invalid},
        CallbackCase{"ErrorWithoutValue", base + "?state=" + state + "&error", invalid},
        CallbackCase{"TwoErrors", base + "?state=" + state + "&error=access_denied&error=access_denied", invalid},
        CallbackCase{"RefusedWithWrongState", base + "?state=other&error=access_denied", invalid},
        CallbackCase{"RefusedWithoutState", base + "?error=access_denied", invalid},
        CallbackCase{"WrongState", base + "?state=" + state + "x&code=abc", invalid},
        CallbackCase{"MissingState", base + "?code=abc", invalid},
        CallbackCase{"RepeatedState", base + good + "&state=" + state, invalid},
        CallbackCase{"StateWithoutValue", base + "?state&code=abc", invalid},
        CallbackCase{"EmptyCode", base + "?state=" + state + "&code=", invalid},
        CallbackCase{"MissingCode", base + "?state=" + state, invalid},
        CallbackCase{"TwoCodes", base + good + "&code=def", invalid},
        CallbackCase{"UpperCaseHost", "com.duskmarrowfield.wrenikmacos://AUTH/apple" + good, invalid},
        CallbackCase{"OtherHost", "com.duskmarrowfield.wrenikmacos://evil/apple" + good, invalid},
        CallbackCase{"TrailingSlash", base + "/" + good, invalid},
        CallbackCase{"OtherPath", "com.duskmarrowfield.wrenikmacos://auth/google" + good, invalid},
        CallbackCase{"EncodedPath", "com.duskmarrowfield.wrenikmacos://auth/%61pple" + good, invalid},
        CallbackCase{"Port", "com.duskmarrowfield.wrenikmacos://auth:443/apple" + good, invalid},
        CallbackCase{"EmptyPort", "com.duskmarrowfield.wrenikmacos://auth:/apple" + good, invalid},
        CallbackCase{"User", "com.duskmarrowfield.wrenikmacos://me@auth/apple" + good, invalid},
        CallbackCase{"Fragment", base + good + "#x", invalid},
        CallbackCase{"EmptyFragment", base + good + "#", invalid},
        CallbackCase{"OtherScheme", "com.duskmarrowfield.other://auth/apple" + good, invalid},
        CallbackCase{"UpperCaseScheme", "COM.DUSKMARROWFIELD.WRENIKMACOS://auth/apple" + good, invalid},
        CallbackCase{"NoAuthority", "com.duskmarrowfield.wrenikmacos:/apple" + good, invalid},
        CallbackCase{"BrokenEscape", base + "?state=" + state + "&code=a%2", invalid},
        CallbackCase{"Blank", base + "?state=" + state + "&code=a b", invalid},
        CallbackCase{"NotAURL", QStringLiteral("auth/apple") + good, invalid}),
    [](const testing::TestParamInfo<CallbackCase>& info) { return std::string(info.param.name); });

TEST(URLComponents, KeepsTheTextAsWritten)
{
    // QUrl would turn the scheme and host into lower case; this parser must keep the capitals, the
    // %2F in the path and the port as text.
    const auto parts = URLComponents::parse(QStringLiteral("Scheme://user:pw@Host.Example:8080/a%2Fb?x=1&y&x=2#Frag"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, QStringLiteral("Scheme"));
    EXPECT_EQ(parts->user, QStringLiteral("user"));
    EXPECT_EQ(parts->password, QStringLiteral("pw"));
    EXPECT_EQ(parts->host, QStringLiteral("Host.Example"));
    EXPECT_EQ(parts->port, QStringLiteral("8080"));
    EXPECT_EQ(parts->percentEncodedPath, QStringLiteral("/a%2Fb"));
    EXPECT_EQ(parts->fragment, QStringLiteral("Frag"));
    // queryValue gives nothing for x because it occurs twice, and nothing for y because it has no
    // value. queryItems still lists all three items, so a caller can tell these cases from a
    // missing name.
    EXPECT_EQ(parts->queryValue(u"x"), std::nullopt);
    EXPECT_EQ(parts->queryValue(u"y"), std::nullopt);
    ASSERT_EQ(parts->queryItems().size(), 3);
    EXPECT_FALSE(parts->queryItems()[1].value.has_value());
}

TEST(ProviderSignInValues, ErrorsDescribeThemselvesForTheUser)
{
    // The empty text tells a caller that a cancelled sign-in has no message to show.
    EXPECT_TRUE(MacProviderError(MacProviderError::Kind::cancelled).localizedDescription().isEmpty());
    EXPECT_EQ(MacProviderError(MacProviderError::Kind::unavailable).localizedDescription(),
              QStringLiteral("Unable to start sign-in. Please try again later."));
    EXPECT_EQ(MacProviderError(MacProviderError::Kind::invalidResponse).localizedDescription(),
              QStringLiteral("Unable to complete sign-in. Please try again."));
}
