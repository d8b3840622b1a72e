/*
 * Finds and signals the other processes of this user that run one given executable file, using
 * /proc. identidadeArquivo resolves the target to a canonical path plus device and inode, and
 * mesmaInstancia checks one /proc entry against that identity by owner, exe link text and the file
 * the link leads to. outrasInstancias scans every numeric /proc entry except this process.
 * solicitaTerminoOutrasInstancias repeats the check through a pidfd before sending SIGTERM, and
 * falls back to kill by id when the pidfd calls are unavailable.
 */
#include "platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace station {

namespace {

struct Identidade {
    bool ok = false;
    dev_t dev = 0;
    ino_t ino = 0;
    QString caminho;
};

// The canonical path resolves symlinks, so two paths to one file compare equal as text; a missing
// file or a non-regular one gives ok false, and then nothing can match.
Identidade identidadeArquivo(const QString &path)
{
    Identidade id;
    const QString canonico = QFileInfo(path).canonicalFilePath();
    struct stat st {};
    if (canonico.isEmpty() || ::stat(QFile::encodeName(canonico).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.ok = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.caminho = canonico;
    return id;
}

// Whether process `pid` belongs to this user and runs the file `alvo`.
bool mesmaInstancia(qint64 pid, const Identidade &alvo)
{
    const QByteArray base = QByteArray("/proc/") + QByteArray::number(pid);
    struct stat dono {};
    // The /proc/<pid> directory belongs to the process's owner; a process of another user, or one
    // that has already ended, fails here.
    if (::stat(base.constData(), &dono) != 0 || dono.st_uid != ::geteuid())
        return false;
    char buffer[4096];
    // readlink adds no terminator, so n gives the length; a link text that fills the buffer is cut
    // short and then fails the path comparison.
    const ssize_t n = ::readlink((base + "/exe").constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return false;
    if (QFile::decodeName(QByteArray(buffer, int(n))) != alvo.caminho)
        return false;   // another path, or " (deleted)": not the same file
    struct stat exe {};
    if (::stat((base + "/exe").constData(), &exe) != 0)
        return false;
    // The path alone could name a file that was replaced since; device and inode confirm it is the
    // same file.
    return exe.st_dev == alvo.dev && exe.st_ino == alvo.ino;
}

// Returns a pidfd, or -1 with errno set; ENOSYS tells the caller the call does not exist here.
int abreProcesso(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

bool sinalizaProcesso(int pidfd, qint64 pid)
{
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0;
#endif
    (void)pidfd;
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

} // namespace

QString executavelProprio()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QList<qint64> outrasInstancias(const QString &executable)
{
    QList<qint64> out;
    const Identidade alvo = identidadeArquivo(executable);
    if (!alvo.ok)
        return out;
    const qint64 proprio = ::getpid();
    // Non-numeric entries such as "self" fail the number check and are skipped.
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entradas) {
        bool numero = false;
        const qint64 pid = e.toLongLong(&numero);
        if (!numero || pid == proprio)
            continue;
        if (mesmaInstancia(pid, alvo))
            out.append(pid);
    }
    return out;
}

int solicitaTerminoOutrasInstancias(const QString &executable)
{
    const Identidade alvo = identidadeArquivo(executable);
    if (!alvo.ok)
        return 0;
    int pedidos = 0;
    for (qint64 pid : outrasInstancias(executable)) {
        // The handle pins the process: checked again through it, the id cannot be reused
        // before the signal.
        const int pidfd = abreProcesso(pid);
        // Without pidfd support (ENOSYS) the loop still goes on, checking again and signalling by
        // process id.
        if (pidfd < 0 && errno != ENOSYS)
            continue;   // ended meanwhile
        if (mesmaInstancia(pid, alvo) && sinalizaProcesso(pidfd, pid))
            ++pedidos;
        if (pidfd >= 0)
            ::close(pidfd);
    }
    return pedidos;
}

} // namespace station
