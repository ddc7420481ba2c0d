#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct zip;
struct zip_file;

namespace norvessa {

// A read-only view of a ZIP archive on disk (libzip). Every failure throws Error with a
// sentence a user can act on; the archive is closed when the object goes away.
class ZipArchive
{
public:
    // Opens the archive for reading. Fails for a missing, unreadable, empty or non-ZIP file.
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Index of the entry with exactly this name, if the archive has one.
    std::optional<std::uint64_t> find(const QString &name) const;

    // The size the archive's directory declares for the entry once inflated. It may lie: the
    // readers below count the real bytes too.
    std::uint64_t declared_size(std::uint64_t index) const;

    // Inflates a whole entry; fails when it declares or turns out to be larger than `limit`.
    QByteArray read_all(std::uint64_t index, std::int64_t limit) const;

    // Inflates an entry piece by piece, never holding more than the caller's buffer.
    class Reader
    {
    public:
        Reader(const ZipArchive &archive, std::uint64_t index, std::int64_t limit);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

        // Fills up to `capacity` bytes; 0 means the entry has ended. Fails when the entry
        // inflates beyond its limit or its data is damaged.
        std::int64_t read(char *buffer, std::int64_t capacity);
        std::int64_t total() const { return total_; }

    private:
        QString name_;
        zip_file *file_ = nullptr;
        std::int64_t limit_;
        std::int64_t total_ = 0;
    };

    QString entry_name(std::uint64_t index) const;

private:
    zip *archive_ = nullptr;
};

} // namespace norvessa
