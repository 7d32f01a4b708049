/*
 * Keeps a recorded capture's request with the bare name of its audio file, and turns that name
 * back into a path on demand. decode takes the stored name as it is, so audioFile checks age and
 * shape on each call before joining the name to a directory. It looks only at the clock and the
 * name, not at whether the file exists.
 */
#include "store/PendingCapture.h"

#include "core/Clock.h"
#include "core/InputJsonReader.h"

#include <QFileInfo>

namespace {

const QString audioPrefix = QStringLiteral("capture-");
const QString audioSuffix = QStringLiteral(".m4a");

// Hyphenated hexadecimal 8-4-4-4-12, either case.
bool isHyphenatedUuid(QStringView text)
{
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The hyphens follow from the group lengths: 8, then 8 + 1 + 4 = 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') {
                return false;
            }
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

PendingCapture::PendingCapture(const Clock& clock, const CreateInputJob& request, const QString& audioFile)
    : request(request), audioFileName(QFileInfo(audioFile).fileName()), createdAt(clock.now())
{
}

std::optional<QString> PendingCapture::audioFile(const QString& directory, const Clock& clock) const
{
    // An age of exactly 900,000 ms is already too old. A createdAt ahead of the clock gives a
    // negative age and passes.
    const qint64 ageMs = clock.now().toMSecsSinceEpoch() - createdAt.toMSecsSinceEpoch();
    if (ageMs >= std::chrono::milliseconds(audioLifetime).count()) {
        return std::nullopt;
    }
    if (!audioFileName.startsWith(audioPrefix) || !audioFileName.endsWith(audioSuffix) ||
        audioFileName.size() < audioPrefix.size() + audioSuffix.size()) {
        return std::nullopt;
    }
    // With 8 characters of prefix and 4 of suffix, an accepted name has 8 + 36 + 4 = 48
    // characters.
    const QStringView middle =
        QStringView(audioFileName)
            .mid(audioPrefix.size(), audioFileName.size() - audioPrefix.size() - audioSuffix.size());
    if (!isHyphenatedUuid(middle)) {
        return std::nullopt;
    }
    return directory + QLatin1Char('/') + audioFileName;
}

PendingCapture PendingCapture::decode(const InputJsonReader& reader)
{
    PendingCapture pending;
    pending.request = reader.required<CreateInputJob>(u"request");
    pending.audioFileName = reader.required<QString>(u"audioFileName");
    pending.createdAt = reader.required<QDateTime>(u"createdAt");
    return pending;
}

void PendingCapture::encode(InputJsonWriter& writer) const
{
    writer.set(u"request", request);
    writer.set(u"audioFileName", audioFileName);
    writer.set(u"createdAt", createdAt);
}
