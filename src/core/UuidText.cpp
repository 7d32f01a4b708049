/*
 * Converts UUIDs to and from their dashed text. The parse() overloads share parseForm() and the
 * write() overloads share writeForm(), both templates, so UTF-16 and byte text follow the same
 * rules; format() is write() into a new string. Reading and writing go through the same 16 bytes
 * in RFC 4122 order with the same dash positions, so written text reads back as the same UUID.
 */
#include "core/UuidText.h"

#include <array>

namespace {

// Where the four dashes stand in the 36-character form.
constexpr std::array<int, 4> dashes{8, 13, 18, 23};

// The value of each ASCII hexadecimal digit, -1 for any other character.
constexpr std::array<signed char, 128> hexDigits = [] {
    std::array<signed char, 128> digits{};
    // The array starts as zeros, and 0 is the value of a real digit, so the entries must become -1
    // before the digits are set.
    digits.fill(-1);
    for (int c = 0; c < 10; ++c) {
        digits['0' + c] = static_cast<signed char>(c);
    }
    for (int c = 0; c < 6; ++c) {
        digits['a' + c] = digits['A' + c] = static_cast<signed char>(10 + c);
    }
    return digits;
}();

// The size check keeps the index inside the table: a character such as U+FF11, a full-width digit,
// gives -1 instead of reading past the end.
int hexDigit(char16_t c)
{
    return c < hexDigits.size() ? hexDigits[c] : -1;
}

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<uchar>(c); // a byte of 0x80 and above is no hexadecimal digit
}

template <typename Text>
std::optional<QUuid> parseForm(const Text& text)
{
    // This check makes the indexing below valid: 16 bytes of two digits plus four dashes use up
    // exactly 36 characters.
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<uchar, 16> bytes{};
    qsizetype at = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        // A dash can only fall between two bytes. After four bytes `at` is 8, the first dash; the
        // next two bytes take 9 to 12 and bring it to 13, the second, and so on to 18 and 23.
        if (at == dashes[0] || at == dashes[1] || at == dashes[2] || at == dashes[3]) {
            if (unit(text[at]) != u'-') {
                return std::nullopt;
            }
            ++at;
        }
        const int high = hexDigit(unit(text[at]));
        const int low = hexDigit(unit(text[at + 1]));
        // "A1" gives 10 and 1, hence the byte 161. A dash or other character in a digit's place
        // gives -1 and fails the whole text.
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[byte] = static_cast<uchar>(high * 16 + low);
        at += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

// Writes exactly 36 characters and no terminating zero, so `out` must have room for 36.
template <typename Char>
void writeForm(const QUuid& uuid, Char* out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The RFC 4122 byte order: the first three fields big-endian.
    const std::array<uchar, 16> bytes{static_cast<uchar>(uuid.data1 >> 24),
                                      static_cast<uchar>(uuid.data1 >> 16),
                                      static_cast<uchar>(uuid.data1 >> 8),
                                      static_cast<uchar>(uuid.data1),
                                      static_cast<uchar>(uuid.data2 >> 8),
                                      static_cast<uchar>(uuid.data2),
                                      static_cast<uchar>(uuid.data3 >> 8),
                                      static_cast<uchar>(uuid.data3),
                                      uuid.data4[0],
                                      uuid.data4[1],
                                      uuid.data4[2],
                                      uuid.data4[3],
                                      uuid.data4[4],
                                      uuid.data4[5],
                                      uuid.data4[6],
                                      uuid.data4[7]};
    int at = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        if (at == dashes[0] || at == dashes[1] || at == dashes[2] || at == dashes[3]) {
            out[at++] = '-';
        }
        const uchar value = bytes[byte];
        // The high half comes first: 0x5B becomes '5', then 'B'.
        out[at++] = static_cast<Char>(digits[value >> 4]);
        out[at++] = static_cast<Char>(digits[value & 0xF]);
    }
}

} // namespace

std::optional<QUuid> UuidText::parse(QStringView text)
{
    return parseForm(text);
}

std::optional<QUuid> UuidText::parse(QByteArrayView text)
{
    return parseForm(text);
}

QString UuidText::format(const QUuid& uuid)
{
    // The characters may start uninitialised because write() sets every one of the 36.
    QString text(36, Qt::Uninitialized);
    write(uuid, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void UuidText::write(const QUuid& uuid, char16_t* out)
{
    writeForm(uuid, out);
}

void UuidText::write(const QUuid& uuid, char* out)
{
    writeForm(uuid, out);
}
