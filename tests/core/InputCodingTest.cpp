#include "core/InputCoding.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "core/InputFailure.h"
#include "core/InputJsonWriter.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* codingName;
    const char* snake;
};

class SnakeCaseTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SnakeCaseTest, ConvertsCodingNames)
{
    EXPECT_EQ(InputCoding::snakeCase(QString::fromLatin1(GetParam().codingName)),
              QString::fromLatin1(GetParam().snake));
}

INSTANTIATE_TEST_SUITE_P(Names, SnakeCaseTest,
                         ::testing::Values(NameCase{"clientRequestId", "client_request_id"},
                                           NameCase{"requestID", "request_id"}, NameCase{"saveHistory", "save_history"},
                                           NameCase{"text", "text"}, NameCase{"URLSession", "url_session"},
                                           NameCase{"myURLValue", "my_url_value"},
                                           NameCase{"_privateName_", "_private_name_"}, NameCase{"", ""}));

struct KeyCase
{
    const char* key;
    const char* camel;
};

class CamelCaseTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(CamelCaseTest, ConvertsWireKeys)
{
    EXPECT_EQ(InputCoding::camelCase(QString::fromLatin1(GetParam().key)), QString::fromLatin1(GetParam().camel));
}

INSTANTIATE_TEST_SUITE_P(Keys, CamelCaseTest,
                         ::testing::Values(KeyCase{"client_request_id", "clientRequestId"},
                                           KeyCase{"request_id", "requestId"}, KeyCase{"save_history", "saveHistory"},
                                           KeyCase{"alreadyCamel", "alreadyCamel"}, KeyCase{"URL_VALUE", "urlValue"},
                                           KeyCase{"_leading_key", "_leadingKey"}, KeyCase{"text", "text"}));

TEST(InputCodingDates, WritesFractionOnlyWhenThereIsOne)
{
    const auto encoder = InputCoding::makeEncoder();
    EXPECT_EQ(encoder.encode(QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)), QByteArray("1.5"));
    EXPECT_EQ(encoder.encode(QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC)), QByteArray("2"));
}

TEST(InputCodingDates, ReadsIntegerAndFractionalSeconds)
{
    const auto decoder = InputCoding::makeDecoder();
    EXPECT_EQ(decoder.decode<QDateTime>("1.5").toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(decoder.decode<QDateTime>("2").toMSecsSinceEpoch(), 2000);
    EXPECT_THROW(decoder.decode<QDateTime>("\"2025-01-01\""), InputDecodingError);
    EXPECT_THROW(decoder.decode<QDateTime>("1e300"), InputDecodingError);
}

TEST(InputCodingNumbers, RefusesWhatIsNoInt64)
{
    const auto decoder = InputCoding::makeDecoder();
    EXPECT_EQ(decoder.decode<qint64>("9007199254740993"), Q_INT64_C(9007199254740993));
    EXPECT_THROW(decoder.decode<qint64>("1.25"), InputDecodingError);
    EXPECT_THROW(decoder.decode<qint64>("1e40"), InputDecodingError);
    EXPECT_THROW(decoder.decode<qint64>("true"), InputDecodingError);
    EXPECT_THROW(decoder.decode<int>("4294967296"), InputDecodingError);
}

TEST(InputCodingUntrusted, MalformedTextFailsCleanly)
{
    const auto decoder = InputCoding::makeDecoder();
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    for (const QByteArray& text : {QByteArray(""), QByteArray("{\"a\":"), QByteArray("nul"), deep,
                                   QByteArray("{\"a\":1} trailing"), QByteArray("1,2")}) {
        EXPECT_THROW(decoder.decodeValue<QString>(InputDecoder::parse(text)), InputDecodingError)
            << text.left(20).data();
    }
}

// A record that holds every kind of value the writer knows, with the texts and numbers where Qt's
// writer has its own ways.
struct Sample
{
    QString text;
    QStringList texts;
    qint64 integer = 0;
    int small = 0;
    double number = 0;
    bool flag = false;
    QUuid id;
    QByteArray bytes;
    QDateTime date;
    std::optional<QString> absent;
    std::optional<Sample*> never;
    QList<QList<qint64>> nested;
    InputFailure failure;

    void encode(InputJsonWriter& writer) const
    {
        writer.set(u"text", text);
        writer.set(u"texts", texts);
        writer.set(u"integerValue", integer);
        writer.set(u"small", small);
        writer.set(u"number", number);
        writer.set(u"flag", flag);
        writer.set(u"id", id);
        writer.set(u"bytes", bytes);
        writer.set(u"date", date);
        writer.set(u"absent", absent);
        writer.set(u"nested", nested);
        writer.set(u"failure", failure);
        writer.set(u"aFirst", flag);
    }
};

class DirectTextTest : public ::testing::TestWithParam<double>
{
};

// The text writer must give exactly the bytes of Qt's writer, which the store's files were written
// with before and which other processes compare.
TEST_P(DirectTextTest, WritesWhatQtWrites)
{
    QString every;
    for (char16_t c = 0; c < 0x80; ++c) {
        every += QChar(c);
    }
    every += QStringLiteral("é ￿") + QString::fromUtf8("ð") + QChar(0xD800) + u'x' + QChar(0xDC00);
    Sample sample;
    sample.text = every;
    sample.texts = {QString(), every.right(9), QStringLiteral("\"quoted\"")};
    sample.integer = std::numeric_limits<qint64>::min();
    sample.small = -7;
    sample.number = GetParam();
    sample.flag = true;
    sample.id = QUuid::createUuid();
    sample.bytes = QByteArray("\x00\xff binary", 9);
    sample.date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(GetParam() * 1000), Qt::UTC);
    sample.nested = {{1, 2}, {}, {std::numeric_limits<qint64>::max()}};
    sample.failure = InputFailure(QStringLiteral("INPUT_REQUEST_FAILED"), Q_INT64_C(3000000000));
    const auto encoder = InputCoding::makeEncoder();
    EXPECT_EQ(encoder.encode(sample), InputEncoder::serialize(encoder.encodeValue(sample)));
    EXPECT_EQ(encoder.encode(sample.number), InputEncoder::serialize(encoder.encodeValue(sample.number)));
}

INSTANTIATE_TEST_SUITE_P(Numbers, DirectTextTest,
                         ::testing::Values(0.0, -0.0, 1.5, 0.1, 1e-7, 1e300, -1e300, 123456789.123, 1734339123.456,
                                           1e21, 1e15 + 0.5, 5e-324, 9007199254740993.0, 1e19, -9223372036854775808.0,
                                           9223372036854775808.0, 4.35, 1734339123.001, 1e18, 3.0, -4e18,
                                           123456789012345680000.0, 1.8e9, 1e15, 1e16, 9007199254740992.0,
                                           -9007199254740994.0));

TEST(InputCodingUuid, WritesUpperCaseAndReadsEitherCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(InputCoding::makeEncoder().encode(id), QByteArray("\"0F8FAD5B-D9CB-469F-A165-70867728950E\""));
    EXPECT_EQ(InputCoding::makeDecoder().decode<QUuid>("\"0f8fad5b-d9cb-469f-a165-70867728950e\""), id);
    EXPECT_THROW(InputCoding::makeDecoder().decode<QUuid>("\"{0f8fad5b-d9cb-469f-a165-70867728950e}\""),
                 InputDecodingError);
    EXPECT_THROW(InputCoding::makeDecoder().decode<QUuid>("\"not-a-uuid\""), InputDecodingError);
}

} // namespace
