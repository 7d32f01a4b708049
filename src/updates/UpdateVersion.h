#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>
#include <vector>

// A release version as the update feed and the install folders spell it: numbers joined by dots,
// optionally followed by "-" and a pre-release label of letters, digits and dots ("1.4.0",
// "2.0-beta.2"). Missing numbers count as zero ("1.4" equals "1.4.0"); a pre-release comes before
// its release. Because a version also names a folder of the installation, only these characters are
// accepted, which also keeps it from ever being "." or "..", or holding a "/".
class UpdateVersion
{
public:
    // The version of `text`, or none when it is not spelled as above (at most 64 characters).
    static std::optional<UpdateVersion> parse(const QString& text);

    const QString& text() const { return m_text; }

    std::strong_ordering operator<=>(const UpdateVersion& other) const;
    bool operator==(const UpdateVersion& other) const { return (*this <=> other) == 0; }

private:
    QString m_text;
    std::vector<quint64> m_numbers;
    QStringList m_label;
};
