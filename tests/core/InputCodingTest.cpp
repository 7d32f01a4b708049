#include "core/InputCoding.h"
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"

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
                                           NameCase{"requestID", "request_id"},
                                           NameCase{"saveHistory", "save_history"}, NameCase{"text", "text"},
                                           NameCase{"URLSession", "url_session"},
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
        EXPECT_THROW(decoder.decodeValue<QString>(InputDecoder::parse(text)), InputDecodingError) << text.left(20).data();
    }
}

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
