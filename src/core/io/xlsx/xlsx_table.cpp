#include "io/xlsx/xlsx_table.h"

#include "io/table_builder.h"
#include "io/xlsx/xlsx_reader.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/number_parse.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace norvessa {

namespace {

// The active worksheet of a workbook, cell by cell as the sheet streams: spectral values go
// straight into the matrix, names and metadata keep the shared strings they show (copies of
// one QString, so a string many cells show is held once), and nothing else is kept. Errors
// of the layout wait for the end of the sheet, so a damaged sheet is reported as damaged
// whatever row the layout first failed in; the bound on held text fails at once.
class XlsxTable final : public XlsxCellSink
{
public:
    XlsxTable(const QString &source_name, const TableLimits &limits)
        : builder_(source_name, limits)
    { }

    SpectralData finish()
    {
        if (error_)
            throw *error_;
        return builder_.finish();
    }

    void start_row(std::int64_t number) override
    {
        last_row_ = number;
        if (error_ || number == 1)
            return;
        reach_row(number);
        if (error_)
            return;
        sample_ = true;
        blank_ = true;
        name_ = QString();
        name_index_ = -1;
        bad_column_ = -1;
        next_spectral_ = 1;
        values_ = builder_.row_storage();
    }

    void end_row() override
    {
        if (error_)
            return;
        if (!sample_) {
            builder_.header().end_row();
            return;
        }
        sample_ = false;
        if (!blank_)
            commit_row();
        for (const qsizetype m : set_metadata_)
            metadata_[size_t(m)] = QString();
        set_metadata_.clear();
        own_metadata_ = 0;
    }

    void no_value(std::int64_t column) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column).add_empty_cell();
        } else if (column >= 1 && column < builder_.spectral_end()) {
            spectral(column, false, 0.0);
        }
    }

    void number(std::int64_t column, std::string_view raw) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column, qsizetype(raw.size()))
                .add_cell(
                    QString::fromUtf8(raw.data(), qsizetype(raw.size())), CellGrid::Kind::Number);
            return;
        }
        blank_ = false;
        if (column >= 1 && column < builder_.spectral_end()) {
            double value = 0;
            const bool read = read_number_cell(raw, value);
            spectral(column, read, value);
        } else {
            const QString text
                = number_cell_text(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
            if (column == 0)
                name_ = text;
            else
                metadata(column, text, true);
        }
    }

    void shared_string(std::int64_t column, qsizetype index, QStringView text) override
    {
        if (error_)
            return;
        if (!sample_) {
            // The header holds each shared string once, however many of its cells show it.
            const auto at = header_strings_.constFind(index);
            if (at != header_strings_.cend()) {
                header_cell(column).add_cell_at(*at, text.size());
            } else {
                CellGrid &header = header_cell(column, text.size());
                header_strings_.insert(index, header.buffer().size());
                header.add_cell(text);
            }
            return;
        }
        if (!is_blank(text))
            blank_ = false;
        if (column >= 1 && column < builder_.spectral_end()) {
            double value = 0;
            const bool read = read_number(text, value);
            spectral(column, read, value);
        } else if (column == 0) {
            name_index_ = index;
            name_ = shared(index, text);
        } else if (column < metadata_end()) {
            metadata(column, shared(index, text), false);
        }
    }

    void text(std::int64_t column, const QString &text) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column, text.size()).add_cell(text);
            return;
        }
        if (!is_blank(text))
            blank_ = false;
        if (column >= 1 && column < builder_.spectral_end()) {
            double value = 0;
            const bool read = read_number(text, value);
            spectral(column, read, value);
        } else if (column == 0) {
            name_ = text;
        } else {
            metadata(column, text, true);
        }
    }

private:
    // Rows up to `number` have come; the header is judged once a second row shows the table
    // is not too short.
    void reach_row(std::int64_t number)
    {
        const bool judged = builder_.spectral_end() > 0;
        try {
            builder_.reach_row(qsizetype(number));
        } catch (const Error &e) {
            error_ = e;
            return;
        }
        if (!judged && builder_.spectral_end() > 0)
            metadata_.resize(size_t(builder_.metadata_count()));
    }

    // A number cell's text as a number. The usual form is read from a padded copy, which
    // lets the quick reading take the digits in one straight line.
    static bool read_number_cell(std::string_view raw, double &value)
    {
        constexpr size_t PAD = 24;
        char padded[64 + PAD];
        if (raw.size() <= 64) {
            std::memcpy(padded, raw.data(), raw.size());
            std::memset(padded + raw.size(), 0, PAD);
            const char *begin = padded;
            if (scan_plain_decimal(begin, padded + raw.size() + PAD, true, value)
                && begin == padded + raw.size())
                return true;
        }
        return read_number(QString::fromUtf8(raw.data(), qsizetype(raw.size())), value);
    }

    // The header grid, with the cells before `column` that the sheet leaves out filled in.
    // `characters` of new text will follow; the header counts against the bound too.
    CellGrid &header_cell(std::int64_t column, qsizetype characters = 0)
    {
        builder_.hold(
            TEXT_SLOT_BYTES * (column + 1 - header_columns_) + 2 * std::int64_t(characters));
        CellGrid &header = builder_.header();
        for (; header_columns_ < column; ++header_columns_)
            header.add_empty_cell();
        header_columns_ = column + 1;
        return header;
    }

    // A spectral cell, read or not; cells the row leaves out before it are not numbers.
    void spectral(std::int64_t column, bool read, double value)
    {
        if (bad_column_ < 0) {
            if (column > next_spectral_ || !read) {
                bad_column_ = column > next_spectral_ ? next_spectral_ : column;
                bad_finite_ = false;
            } else if (!std::isfinite(value)) {
                bad_column_ = column;
                bad_finite_ = true;
            }
        }
        next_spectral_ = column + 1;
        values_[column - 1] = value;
    }

    void metadata(std::int64_t column, const QString &text, bool own)
    {
        const qsizetype m = qsizetype(column) - builder_.spectral_end();
        if (m >= builder_.metadata_count())
            return;
        metadata_[size_t(m)] = text;
        set_metadata_.push_back(m);
        own_metadata_ += own ? own_text_bytes(text.size()) : 0;
    }

    // One QString per shared string, made the first time a name or metadata cell shows it.
    QString shared(qsizetype index, QStringView text)
    {
        const auto at = shared_.constFind(index);
        if (at != shared_.cend())
            return *at;
        builder_.hold(own_text_bytes(text.size()));
        return *shared_.insert(index, text.toString());
    }

    void commit_row()
    {
        if (bad_column_ < 0 && next_spectral_ < builder_.spectral_end()) {
            bad_column_ = next_spectral_;
            bad_finite_ = false;
        }
        if (bad_column_ >= 0) {
            error_ = Error((bad_finite_ ? QStringLiteral("Non-finite spectral value at row ")
                                        : QStringLiteral("Non-numeric spectral value at row "))
                + at_row_column(qsizetype(last_row_), qsizetype(bad_column_) + 1));
            return;
        }
        // A refused name waits, as the other row faults do, so that a sheet damaged further on
        // is reported as damaged, as the whole-grid route reports it.
        try {
            take_row();
        } catch (const Error &e) {
            error_ = e;
        }
    }

    void take_row()
    {
        std::int64_t bytes = own_metadata_ + TEXT_SLOT_BYTES * (1 + builder_.metadata_count());
        bool name_checked = false;
        if (name_index_ >= 0) {
            // A shared name keeps the shared text unless it has blanks to trim, and is judged
            // once, at the first row that shows it.
            const auto at = trimmed_shared_.constFind(name_index_);
            if (at != trimmed_shared_.cend()) {
                name_ = *at;
            } else {
                const qsizetype whole = name_.size();
                name_ = trimmed_text(name_);
                if (name_.size() != whole)
                    bytes += own_text_bytes(name_.size());
                refuse_control_in_name(name_, qsizetype(last_row_));
                trimmed_shared_.insert(name_index_, name_);
            }
            name_checked = true;
        } else {
            name_ = trimmed_text(name_);
            bytes += own_text_bytes(name_.size());
        }
        const QString &taken = builder_.commit_row(name_, metadata_, name_checked);
        if (name_.isEmpty())
            bytes += own_text_bytes(taken.size());
        builder_.hold(bytes);
    }

    qsizetype metadata_end() const { return builder_.spectral_end() + builder_.metadata_count(); }

    TableBuilder builder_;
    std::optional<Error> error_;
    std::int64_t last_row_ = 0;
    std::int64_t header_columns_ = 0;
    QHash<qsizetype, qsizetype> header_strings_; // shared string -> its place in the header text
    QHash<qsizetype, QString> shared_;
    QHash<qsizetype, QString> trimmed_shared_;

    // The sample row being read.
    bool sample_ = false;
    bool blank_ = true;
    QString name_;
    qsizetype name_index_ = -1; // the shared string the name cell shows, if it shows one
    std::int64_t bad_column_ = -1; // the first spectral cell that fails, zero-based
    bool bad_finite_ = false; // ... because it is not finite (rather than not a number)
    std::int64_t next_spectral_ = 1;
    double *values_ = nullptr;
    std::vector<QString> metadata_;
    std::vector<qsizetype> set_metadata_;
    std::int64_t own_metadata_ = 0;
};

} // namespace

SpectralData read_xlsx_table(
    const QString &path, const QString &source_name, const TableLimits &limits)
{
    XlsxTable table(source_name, limits);
    read_xlsx_active_sheet(path, table);
    return table.finish();
}

} // namespace norvessa
