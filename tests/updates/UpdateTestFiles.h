/*
 * Makes the material the update tests work on: archives, signatures and an installed program.
 * Entries described as ArchiveEntry go through makeArchive, which has libarchive write them into a
 * byte array, and SigningKey signs those bytes with libsodium. The remaining helpers work on the
 * disk, one laying out an installation and the other reading a link back. Where a setup step is
 * checked, its failure throws std::runtime_error, so a broken setup does not pass for a refused
 * update.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// One entry of a test archive, written exactly as given (a hostile archive included).
struct ArchiveEntry
{
    // The last two kinds have no helper function below; a test writes such an entry out field by
    // field.
    enum class Kind
    {
        file,
        folder,
        link,
        hardLink,
        fifo,
    };

    // The helpers and some tests fill the fields by position, so their order must stay path, kind,
    // data, mode. The path is handed on unchecked, with any ".." or leading "/".
    QByteArray path;
    Kind kind = Kind::file;
    // A file's content, or the target of a link.
    QByteArray data;
    // May carry more than permissions: 04775 also sets the set-user bit.
    int mode = 0644;

    static ArchiveEntry file(QByteArray path, QByteArray content, int mode = 0644)
    {
        return {std::move(path), Kind::file, std::move(content), mode};
    }
    static ArchiveEntry folder(QByteArray path) { return {std::move(path), Kind::folder, {}, 0755}; }
    static ArchiveEntry link(QByteArray path, QByteArray target)
    {
        return {std::move(path), Kind::link, std::move(target), 0777};
    }
};

// A gzip-compressed tar archive of the entries.
inline QByteArray makeArchive(const std::vector<ArchiveEntry>& entries)
{
    // Declared before the writer and so destroyed after it, because the writer keeps a pointer to
    // this array and appends to it.
    QByteArray out;
    std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    // Turns off the padding of the last output block, so the bytes end where the compressed stream
    // ends.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    // Reports the whole block as taken; a smaller number would make libarchive offer the rest
    // again.
    const auto append = [](archive*, void* client, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
        return la_ssize_t(length);
    };
    if (archive_write_open(writer.get(), &out, nullptr, append, nullptr) != ARCHIVE_OK) {
        throw std::runtime_error("the test archive could not be started");
    }
    for (const ArchiveEntry& item : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.constData());
        archive_entry_set_perm(entry.get(), mode_t(item.mode));
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // The tar header stores the size ahead of the content, so it must be known before the
            // header is written.
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case ArchiveEntry::Kind::link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), item.data.constData());
            break;
        case ArchiveEntry::Kind::hardLink:
            // What makes this a hard link is the target set next; the entry gets no size and no
            // content of its own.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), item.data.constData());
            break;
        case ArchiveEntry::Kind::fifo:
            archive_entry_set_filetype(entry.get(), AE_IFIFO);
            break;
        }
        // Anything but ARCHIVE_OK stops here, mere warnings included, so a test never runs on an
        // entry that was altered on the way.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            throw std::runtime_error(archive_error_string(writer.get()));
        }
        // For links, data holds the target, which is already in the header, so only files get a
        // body.
        if (item.kind == ArchiveEntry::Kind::file && !item.data.isEmpty()) {
            archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size()));
        }
    }
    // Writes the end of the archive and flushes the compressor into the array; returned earlier,
    // the archive would be cut short.
    archive_write_close(writer.get());
    return out;
}

// An Ed25519 key pair made for one test.
struct SigningKey
{
    QByteArray publicKey;
    QByteArray secretKey;

    static SigningKey make()
    {
        // Gives 1 when the library was already started, so only a negative result is a failure and
        // make can be called many times.
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium did not start");
        }
        SigningKey key;
        // libsodium writes straight into these buffers, so they need their full size beforehand.
        key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                            reinterpret_cast<unsigned char*>(key.secretKey.data()));
        return key;
    }

    QByteArray sign(const QByteArray& message) const
    {
        // The signature is kept apart from the message and always has this length, so no length is
        // asked for.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

// An installation as a release lays it out: <prefix>/versions/<version>/bin/quibrel and the
// "current" link to that version. Gives the program's path.
inline QString layOutInstallation(const QString& prefix, const QString& version)
{
    const QString folder = prefix + QStringLiteral("/versions/") + version;
    QDir().mkpath(folder + QStringLiteral("/bin"));
    const QString program = folder + QStringLiteral("/bin/quibrel");
    QFile file(program);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("the test program could not be written");
    }
    // The script prints its version, so running it tells which installation was started.
    file.write("#!/bin/sh\necho " + version.toUtf8() + "\n");
    // Flushes the script; Linux also refuses to run a file that is still open for writing.
    file.close();
    ::chmod(QFile::encodeName(program).constData(), 0755);
    // An old link is removed first, as symlink fails on an existing name. Laying out a second
    // version under the same prefix therefore moves "current" to it.
    const QByteArray link = QFile::encodeName(prefix + QStringLiteral("/current"));
    ::unlink(link.constData());
    // The target is relative to the prefix: for version 1.0 the link reads versions/1.0.
    if (::symlink(("versions/" + version).toUtf8().constData(), link.constData()) != 0) {
        throw std::runtime_error("the current link could not be made");
    }
    return program;
}

// Where a link points, as written; empty when it is no link.
inline QString linkTarget(const QString& path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    // readlink adds no terminating zero, so the text is cut by the returned length.
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, qsizetype(length)));
}
