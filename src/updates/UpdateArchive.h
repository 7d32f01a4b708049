#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The checks and the unpacking of a downloaded update archive. Both block and run off the UI thread.
//
// An archive is a tar file (compressed with any filter libarchive reads) holding one top folder named
// after the release's version, which becomes the version's folder of the installation. Since the
// signature covers the whole archive, the folder name ties the files to the version the feed
// announced: an older signed archive cannot pass for a newer release.
class UpdateArchive
{
public:
    static constexpr qsizetype publicKeyBytes = 32;
    static constexpr qsizetype signatureBytes = 64;

    // Checks that the file is exactly `length` bytes long and that `signature` is a valid Ed25519
    // signature of all of it by `publicKey`. Throws UpdateError archiveRejected otherwise.
    static void verify(const QString& file, quint64 length, const QByteArray& signature, const QByteArray& publicKey);

    // Unpacks `file` into the folder `destination` (which must exist), reporting the share of the
    // archive read so far (0 to 1) through `progress`. Only folders, regular files and symbolic links
    // are written, and only inside `destination/topFolder`: an absolute path, a ".." part, a path
    // through a symbolic link, a hard link, a second entry of the same name, a link whose target is
    // absolute or does not resolve to a place inside that folder, and any other kind of entry refuse
    // the whole archive. Files keep their owner's and others' read and execute bits and become
    // writable by the owner only; no set-user or set-group bit survives. Throws UpdateError
    // unpackFailed, leaving whatever was written for the caller to remove.
    static void extract(const QString& file, const QString& destination, const QString& topFolder,
                        const std::function<void(double)>& progress = {});
};
