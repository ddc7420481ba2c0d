#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace norvessa {

// A run's outputs, all or nothing: every file is first written in full beside its target
// (same folder, so the final step is a rename), and only when all are on disk are they
// renamed into place. A replaced file is kept under a spare name until every rename has
// succeeded, so a failure part-way puts back what was there before. Whatever is not
// committed is removed when the object goes away. Symbolic links are followed, as QSaveFile
// does, so writing through a link replaces its target and keeps the link.
// Failures throw Error "Could not write {path}: {reason}".
class StagedOutputs
{
public:
    StagedOutputs() = default;
    StagedOutputs(const StagedOutputs &) = delete;
    StagedOutputs &operator=(const StagedOutputs &) = delete;
    ~StagedOutputs();

    // Writes `bytes` in full beside the file `path` names. A target named twice is staged once
    // (the same format, so the same bytes).
    void stage(const QString &path, const QByteArray &bytes);
    // Renames every staged file into place, or none.
    void commit();

private:
    struct Output
    {
        QString path; // as the user wrote it, for messages
        QString target;
        QString staged;
        QString kept; // the replaced file's spare name while the run commits
        bool kept_by_link = false;
        bool replaces = false;
        bool committed = false;
    };

    bool keep_previous(Output &output);
    void roll_back(std::size_t count);

    std::vector<Output> outputs_;
};

} // namespace norvessa
