/*
 * Opens a ZIP file through libzip and inflates its entries under a byte limit, turning failures
 * into Error messages that name the file or part. The constructor checks the file itself before
 * libzip gets its descriptor, then refuses archives with repeated names. Callers turn a name into
 * an index with find and hand that index to read_all or to a Reader; read_all is a loop over a
 * Reader. A Reader works through the archive's own handle, so it must not outlive its ZipArchive.
 * Declared sizes serve as hints and early refusals, while the bytes counted in Reader::read
 * enforce the limit.
 */
#include "io/xlsx/zip_archive.h"

#include "io/file_bytes.h"
#include "util/cancellation.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/quoted_literal.h"

#include <QFile>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace norvessa {

namespace {

QString open_failure(const QString &path, const QString &reason)
{
    return QStringLiteral("The workbook %1 could not be opened: %2.")
        .arg(message_excerpt(path_file_name(path)), reason);
}

// The wording continues a sentence after a colon, hence the lower case. strerror answers in the
// locale's encoding, not necessarily UTF-8.
QString errno_reason(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the file does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission to read it was denied");
    case EISDIR:
        return QStringLiteral("it is a folder, not a file");
    default:
        return QString::fromLocal8Bit(std::strerror(code)).toLower();
    }
}

QString zip_reason(int code)
{
    switch (code) {
    case ZIP_ER_CRC:
        return QStringLiteral("its data fails its checksum");
    case ZIP_ER_ZLIB:
        return QStringLiteral("its compressed data is corrupt");
    case ZIP_ER_INCONS:
        return QStringLiteral("the archive contradicts itself");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
        return QStringLiteral("the file could not be read to its end");
    case ZIP_ER_MEMORY:
        return QStringLiteral("there is not enough memory");
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied into a QString before zip_error_fini, which frees text that the error object may
        // own.
        QString text = QString::fromUtf8(zip_error_strerror(&error)).toLower();
        zip_error_fini(&error);
        return text;
    }
    }
}

} // namespace

namespace {

// Shared by the check of the declared size and the count of inflated bytes, so both refusals read
// alike.
[[noreturn]] void throw_too_large(const QString &name, std::int64_t limit)
{
    throw Error(QStringLiteral("The workbook part %1 inflates to more than %2, more than "
                               "Norvessa reads from one part.")
                    .arg(message_excerpt(name), describe_byte_count(limit)));
}

} // namespace

ZipArchive::ZipArchive(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor from leaking into programs started while the workbook is
    // open.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(open_failure(path, errno_reason(errno)));
    struct stat info
    {
    };
    // Asking the descriptor rather than the path means these checks describe the very file libzip
    // will read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        // close may overwrite errno, so the code is saved first.
        const int code = errno;
        ::close(fd);
        throw Error(open_failure(path, errno_reason(code)));
    }
    // Opening a folder read-only succeeds on POSIX systems, so open gives no EISDIR and the case
    // has to be found here.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw Error(open_failure(path, errno_reason(EISDIR)));
    }
    // A ZIP's directory stands at the end of the file, so reading needs a file that can seek; a
    // pipe cannot.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Error(open_failure(path, QStringLiteral("it is not a regular file")));
    }
    if (info.st_size == 0) {
        // libzip would take an empty file for an empty archive.
        ::close(fd);
        throw Error(open_failure(path, QStringLiteral("the file is empty")));
    }
    int code = 0;
    // On success libzip takes over the descriptor and it must not be closed here again; from then
    // on zip_discard releases everything.
    archive_ = zip_fdopen(fd, 0, &code);
    if (archive_ == nullptr) {
        ::close(fd); // zip_fdopen keeps the descriptor open when it fails
        switch (code) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
            throw Error(QStringLiteral("The file is not an XLSX workbook: it is not a complete "
                                       "ZIP archive (it may be truncated or of another kind)."));
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            throw Error(open_failure(path, QStringLiteral("the file could not be read")));
        case ZIP_ER_MEMORY:
            throw Error(open_failure(path, QStringLiteral("there is not enough memory")));
        default:
            throw Error(open_failure(path, zip_reason(code)));
        }
    }
    // Programs differ in which of two entries of one name they read, so such an archive holds
    // two workbooks at once; no reading of it can be the one its author saw.
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // The views point at names the archive owns, which spares a copy of each but ties the set to
    // the open archive.
    std::unordered_set<std::string_view> names;
    // A negative count cast to size_t would ask for an enormous table, so it is raised to 0 first.
    names.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name != nullptr && !names.insert(name).second) {
            // Copied before zip_discard, which frees the memory that name points to.
            const QString entry = QString::fromUtf8(name);
            // The destructor does not run when a constructor throws, so the archive has to be
            // released here.
            zip_discard(archive_);
            archive_ = nullptr;
            throw Error(QStringLiteral("The workbook is ambiguous: it holds two parts named %1, "
                                       "and programs differ in which one they read.")
                            .arg(message_excerpt(entry)));
        }
    }
}

// zip_discard closes without writing anything back, which suits a read-only view.
ZipArchive::~ZipArchive()
{
    if (archive_ != nullptr)
        zip_discard(archive_);
}

std::optional<std::uint64_t> ZipArchive::find(const QString &name) const
{
    // The name is compared as raw UTF-8 bytes, case included; libzip returns -1 when no entry
    // matches.
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

QString ZipArchive::entry_name(std::uint64_t index) const
{
    const char *name = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    return name ? QString::fromUtf8(name) : QString();
}

std::uint64_t ZipArchive::declared_size(std::uint64_t index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // An unknown size gives 0, the same as an empty entry, so 0 must not be taken as proof that
    // there is nothing to read.
    if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

QByteArray ZipArchive::read_all(std::uint64_t index, std::int64_t limit) const
{
    Reader reader(*this, index, limit);
    QByteArray data;
    // The declared size may lie: it sizes the first block only up to a modest cap, and the
    // block grows with what actually inflates.
    const std::uint64_t declared = declared_size(index);
    // The spare byte lets an honest entry finish without growing the block: declared at 1000
    // bytes, it gets 1001, the first 1000 are filled, and the last read asks for 1 and gets 0.
    data.resize(static_cast<qsizetype>(
                    std::min<std::uint64_t>({ declared, std::uint64_t(limit), 1u << 20 }))
        + 1);
    qsizetype used = 0;
    for (;;) {
        // Reader::read throws once the total passes the limit, so a full block here holds at most
        // `limit` bytes and always grows by at least one; the capacity passed on is never 0.
        if (used == data.size())
            data.resize(std::min<qsizetype>(data.size() * 2, qsizetype(limit) + 1));
        const std::int64_t got = reader.read(data.data() + used, data.size() - used);
        if (got == 0)
            break;
        used += got;
    }
    data.resize(used);
    return data;
}

ZipArchive::Reader::Reader(const ZipArchive &archive, std::uint64_t index, std::int64_t limit)
    : name_(archive.entry_name(index))
    , limit_(limit)
{
    const std::uint64_t declared = archive.declared_size(index);
    // An entry that admits to being too large is refused before any of it is inflated.
    if (declared > std::uint64_t(limit))
        throw_too_large(name_, limit);
    file_ = zip_fopen_index(archive.archive_, index, 0);
    if (file_ == nullptr) {
        // A failed open leaves its error on the archive; a failed read, further down, leaves it on
        // the file handle.
        const int code = zip_error_code_zip(zip_get_error(archive.archive_));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            throw Error(QStringLiteral("The workbook is protected with a password, which "
                                       "Norvessa cannot open."));
        if (code == ZIP_ER_COMPNOTSUPP)
            throw Error(QStringLiteral("The workbook part %1 is compressed with a method "
                                       "Norvessa cannot read.")
                            .arg(message_excerpt(name_)));
        throw Error(QStringLiteral("The workbook is damaged: its part %1 could not be read (%2).")
                        .arg(message_excerpt(name_), zip_reason(code)));
    }
}

ZipArchive::Reader::~Reader()
{
    if (file_ != nullptr)
        zip_fclose(file_);
}

std::int64_t ZipArchive::Reader::read(char *buffer, std::int64_t capacity)
{
    // Checked on every call, so a long part can be stopped between two blocks.
    stop_if_cancelled();
    // Ask for one byte past the limit so that an entry whose directory understates its size
    // is caught while inflating, not after it has filled memory.
    const std::int64_t room = limit_ - total_ + 1;
    // With a limit of 100 and 90 bytes read, room is 11: receiving 10 is still allowed, receiving
    // 11 makes the total 101 and throws.
    const std::int64_t want = std::min(capacity, room);
    // After an overrun total_ is limit_ + 1 and room is 0, so calling again throws again. Callers
    // must pass a positive capacity, as 0 also ends here.
    if (want <= 0)
        throw_too_large(name_, limit_);
    const zip_int64_t got = zip_fread(file_, buffer, static_cast<zip_uint64_t>(want));
    if (got < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(file_));
        throw Error(QStringLiteral("The workbook is damaged: its part %1 could not be read (%2).")
                        .arg(message_excerpt(name_), zip_reason(code)));
    }
    total_ += got;
    if (total_ > limit_)
        throw_too_large(name_, limit_);
    return got;
}

} // namespace norvessa
