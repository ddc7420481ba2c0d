#pragma once

// Runs a piece of a test as an ordinary user. Root reads every file whatever its permissions,
// and CI runs as root, so the tests of unreadable files drop root's privileges in a forked
// child (to the user "nobody") instead of skipping there and never running.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvessa::testing {

// Lets other users reach the files of a folder (a QTemporaryDir is private to its owner).
inline bool let_others_traverse(const QString &folder)
{
    return QFile::setPermissions(folder,
        QFileInfo(folder).permissions() | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// The text `work` returns, computed in a child process without root's privileges (as the
// same user when the suite does not run as root). A child that cannot drop them, or that
// dies, says so in the returned text.
inline QString as_unprivileged_user(const std::function<QString()> &work)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return QStringLiteral("(no pipe for the child)");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("(fork failed)");
    if (child == 0) {
        ::close(pipe_ends[0]);
        const uid_t nobody = 65534;
        QByteArray out;
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            out = "(could not drop root's privileges)";
        else
            out = work().toUtf8();
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(pipe_ends[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0); // no test framework teardown in the child
    }
    ::close(pipe_ends[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("(the child ended abnormally)");
    return QString::fromUtf8(result);
}

} // namespace norvessa::testing
