/*
 * Checks the symbol set from two sides: names used in the source tree must resolve, and names the
 * set lists must draw something. The first check reads the sources from disk at run time, so a
 * misspelt name is found without running the code that uses it. The drawing checks paint into
 * small images and look at the pixels.
 */
#include "ui/kit/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

// Every name the sources mark with the _symbol suffix, with the file that uses it.
std::map<QString, QString> symbolNamesInSources()
{
    std::map<QString, QString> names;
    // Captures the quoted text right before the suffix. The backslashes between this pattern's own
    // quotes keep it from matching itself when the scan reaches this file.
    static const QRegularExpression marked(QStringLiteral(R"re("([^"\\]+)"_symbol)re"));
    for (const char* folder : {"/src", "/tests"}) {
        QDirIterator files(QStringLiteral(QUIBREL_SOURCE_DIR) + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = marked.globalMatch(text); match.hasNext();) {
                // emplace keeps the first entry, so a name used in several files is reported with
                // the first one found.
                names.emplace(match.next().captured(1), path);
            }
        }
    }
    return names;
}

TEST(SymbolsTest, EverySymbolNameUsedInTheCodeResolves)
{
    const auto used = symbolNamesInSources();
    // The kit's own controls use these at least.
    for (const char* name : {"magnifyingglass", "xmark.circle.fill", "info.circle"}) {
        // Also guards the scan itself: if it found nothing, the loop below would pass without
        // checking a single name.
        EXPECT_TRUE(used.count(QString::fromLatin1(name))) << name;
    }
    for (const auto& [name, file] : used) {
        EXPECT_TRUE(Symbols::contains(name)) << name.toStdString() << " used in " << file.toStdString();
    }
}

TEST(SymbolsTest, EveryListedSymbolIsAValidIcon)
{
    const QStringList names = Symbols::names();
    EXPECT_GE(names.size(), 40);
    for (const QString& name : names) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 24, 24), name, 20, Qt::black);
        // Painting must be finished before the image is read.
        painter.end();
        int inked = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // The image starts fully transparent, so any alpha above zero was put there by the
                // symbol.
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 5) << name.toStdString();
    }
}

TEST(SymbolsTest, UnknownNamesDoNotResolveAndDrawNothing)
{
    EXPECT_FALSE(Symbols::contains(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::contains(QString()));
    // A name is not followed as a relative path, so this one yields an empty path.
    EXPECT_TRUE(Symbols::path(QStringLiteral("../symbols/globe")).isEmpty());
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, 16, 16), QStringLiteral("no.such.symbol"), 16, Qt::black);
    painter.end();
    // A transparent centre pixel shows that an unknown name draws no fallback mark.
    EXPECT_EQ(image.pixel(8, 8), 0u);
}

TEST(SymbolsTest, IconsAreTintedWhenDrawn)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, 32, 32), "mic.fill"_symbol, 28, QColor(0x0A84FF));
    painter.end();
    // The solid body of the microphone is drawn in the tint.
    EXPECT_EQ(QColor(image.pixel(16, 10)).name(), QStringLiteral("#0a84ff"));
}

} // namespace
