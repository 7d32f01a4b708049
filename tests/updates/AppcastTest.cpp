/*
 * Checks how version texts are parsed and ordered, how a feed document becomes items, and which
 * item is offered to a running version. The feed test works on one document that mixes usable
 * items with spoiled ones, so the items that survive show what the parser insists on. The choice
 * tests build their items by hand and need no XML, but they rely on the version order that the
 * first tests establish.
 */
#include "updates/Appcast.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase
{
    const char* lower;
    const char* higher;
};

class UpdateVersionOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(UpdateVersionOrderTest, OrdersReleases)
{
    const auto lower = UpdateVersion::parse(QString::fromUtf8(GetParam().lower));
    const auto higher = UpdateVersion::parse(QString::fromUtf8(GetParam().higher));
    // Stops here when either text is refused, since the comparisons below dereference both.
    ASSERT_TRUE(lower && higher);
    EXPECT_LT(*lower, *higher);
    EXPECT_GT(*higher, *lower);
}

// Numbers compare by value, so 1.9 comes before 1.10, though as text it would not. Pre-release
// parts do likewise, with beta.2 before beta.10, a number before a word (9 before a) and the
// shorter list first. The numbers decide before a pre-release part does: 2.0.1-rc.1 is above 2.0.
INSTANTIATE_TEST_SUITE_P(UpdateVersion, UpdateVersionOrderTest,
                         ::testing::Values(OrderCase{"1.9", "1.10"}, OrderCase{"1.2", "1.2.1"}, OrderCase{"0.9.9", "1"},
                                           OrderCase{"2.0-beta", "2.0"}, OrderCase{"2.0-beta.2", "2.0-beta.10"},
                                           OrderCase{"2.0-alpha", "2.0-beta"}, OrderCase{"2.0-9", "2.0-a"},
                                           OrderCase{"2.0-beta", "2.0-beta.1"}, OrderCase{"2.0", "2.0.1-rc.1"}));

TEST(UpdateVersion, MissingNumbersCountAsZero)
{
    EXPECT_EQ(*UpdateVersion::parse(QStringLiteral("1.2")), *UpdateVersion::parse(QStringLiteral("1.2.0.0")));
}

TEST(UpdateVersion, RefusesWhatCouldNotNameAFolder)
{
    // The 19 digits at the end would still fit a signed 64-bit integer, so a number is refused at
    // a length below what such a type could hold.
    for (const char* text :
         {"", ".", "..", "../1.0", "1.0/x", "v1.0", "1..2", "1.0-", "1.0 ", "-1", "1.0+build", "1234567890123456789"}) {
        EXPECT_FALSE(UpdateVersion::parse(QString::fromUtf8(text))) << text;
    }
    // Builds 42 numbers in 83 characters, each well formed, so only the size of the whole can be
    // the ground for refusing it.
    EXPECT_FALSE(UpdateVersion::parse(QStringLiteral("1.") + QStringLiteral("0.").repeated(40) + u'0'));
}

// Only 1.4.0 and 1.9.0 are usable. The others fail in turn on an http address, a signature too
// short for 64 bytes, a negative length, an unreadable version, and having neither archive nor
// link.
constexpr auto feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:quibrel="urn:quibrel:appcast"><channel><title>Quibrel</title>
  <item>
    <title>Quibrel 1.4</title>
    <quibrel:version>1.4.0</quibrel:version>
    <quibrel:displayVersion>1.4</quibrel:displayVersion>
    <quibrel:minimumSystemVersion>2.31</quibrel:minimumSystemVersion>
    <quibrel:releaseNotesLink>https://quibrel.app/releases/1.4</quibrel:releaseNotesLink>
    <link>https://quibrel.app/download</link>
    <enclosure url="https://downloads.quibrel.app/quibrel-1.4.0.tar.xz" length="1234" type="application/x-tar"
               quibrel:signature="SIGNATURE"/>
  </item>
  <item><quibrel:version>1.5.0</quibrel:version>
    <enclosure url="http://downloads.quibrel.app/quibrel-1.5.0.tar.xz" length="1" quibrel:signature="SIGNATURE"/></item>
  <item><quibrel:version>1.6.0</quibrel:version>
    <enclosure url="https://downloads.quibrel.app/quibrel-1.6.0.tar.xz" length="1" quibrel:signature="c2hvcnQ="/></item>
  <item><quibrel:version>1.7.0</quibrel:version>
    <enclosure url="https://downloads.quibrel.app/quibrel-1.7.0.tar.xz" length="-5" quibrel:signature="SIGNATURE"/></item>
  <item><quibrel:version>not a version</quibrel:version><link>https://quibrel.app/</link></item>
  <item><quibrel:version>1.8.0</quibrel:version></item>
  <item><quibrel:version>1.9.0</quibrel:version><link>https://quibrel.app/releases/1.9</link></item>
</channel></rss>)";

TEST(Appcast, ReadsCompleteItemsAndLeavesOutTheRest)
{
    // Put in as base64 wherever the placeholder stands, so that 1.5.0 and 1.7.0 have a signature
    // of the right size and are left out for their address and length alone.
    const QByteArray signature(64, 's');
    const std::vector<AppcastItem> items = Appcast::parse(QByteArray(feed).replace("SIGNATURE", signature.toBase64()));

    ASSERT_EQ(items.size(), 2U);
    const AppcastItem& full = items[0];
    EXPECT_EQ(full.title, QStringLiteral("Quibrel 1.4"));
    EXPECT_EQ(full.version.text(), QStringLiteral("1.4.0"));
    EXPECT_EQ(full.displayVersion, QStringLiteral("1.4"));
    EXPECT_EQ(full.minimumSystemVersion->text(), QStringLiteral("2.31"));
    EXPECT_EQ(full.archiveURL, QUrl(QStringLiteral("https://downloads.quibrel.app/quibrel-1.4.0.tar.xz")));
    EXPECT_EQ(full.length, 1234U);
    EXPECT_EQ(full.signature, signature);
    // The item also has a plain link; the release notes win over it.
    EXPECT_EQ(full.informationURL(), QUrl(QStringLiteral("https://quibrel.app/releases/1.4")));

    // Without an archive the release only tells about itself, through its link.
    const AppcastItem& page = items[1];
    // Without a displayVersion element the version text stands in.
    EXPECT_EQ(page.displayVersion, QStringLiteral("1.9.0"));
    EXPECT_FALSE(page.archiveURL);
    EXPECT_EQ(page.informationURL(), QUrl(QStringLiteral("https://quibrel.app/releases/1.9")));
}

TEST(Appcast, RefusesADocumentThatIsNoFeed)
{
    for (const char* document : {"<html><body>Not here</body></html>", "<rss><channel><item>", "", "{}"}) {
        try {
            Appcast::parse(document);
            ADD_FAILURE() << document;
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code, UpdateError::feedInvalid);
        }
    }
}

struct ChoiceCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> items; // version, minimum system ("" for none)
    const char* chosen;                                     // "" for none
    // Compared only when no item is chosen; the cases that do choose one leave it at {}.
    NoUpdateReason reason;
};

class AppcastChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(AppcastChoiceTest, OffersOnlyANewerVersionThisSystemRuns)
{
    std::vector<AppcastItem> items;
    for (const auto& [version, system] : GetParam().items) {
        AppcastItem item;
        item.version = *UpdateVersion::parse(QString::fromUtf8(version));
        item.displayVersion = item.version.text();
        // Tests the first character, so "" leaves the minimum unset.
        if (*system) {
            item.minimumSystemVersion = UpdateVersion::parse(QString::fromUtf8(system));
        }
        items.push_back(item);
    }
    const Appcast::Choice choice = Appcast::choose(items, *UpdateVersion::parse(QStringLiteral("1.0")),
                                                   UpdateVersion::parse(QStringLiteral("2.36")));
    if (*GetParam().chosen) {
        ASSERT_TRUE(choice.item);
        EXPECT_EQ(choice.item->version.text(), QString::fromUtf8(GetParam().chosen));
    } else {
        EXPECT_FALSE(choice.item);
        EXPECT_EQ(choice.reason, GetParam().reason);
    }
}

// With 1.0 running on system 2.36, 1.2 needing 2.38 is passed over and 1.1 needing 2.31 is offered
// instead. 1.0-rc.1 sorts below 1.0, so the running version counts as newer than the feed's
// newest, while an empty feed counts as being on the latest.
INSTANTIATE_TEST_SUITE_P(
    Appcast, AppcastChoiceTest,
    ::testing::Values(
        ChoiceCase{"NewestOfSeveral", {{"1.1", ""}, {"1.3", ""}, {"1.2", ""}}, "1.3", {}},
        ChoiceCase{"SameVersion", {{"1.0", ""}, {"0.9", ""}}, "", NoUpdateReason::onLatestVersion},
        ChoiceCase{"OnlyOlder", {{"0.9", ""}}, "", NoUpdateReason::onNewerThanLatestVersion},
        ChoiceCase{"EmptyFeed", {}, "", NoUpdateReason::onLatestVersion},
        ChoiceCase{"NewestNeedsANewerSystem", {{"1.1", "2.31"}, {"1.2", "2.38"}}, "1.1", {}},
        ChoiceCase{"OnlyNewerNeedsANewerSystem", {{"1.2", "3.0"}}, "", NoUpdateReason::systemTooOld},
        ChoiceCase{"PreReleaseOfTheRunningVersion", {{"1.0-rc.1", ""}}, "", NoUpdateReason::onNewerThanLatestVersion}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
