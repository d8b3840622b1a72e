/*
 * Delivers label texts and print files to a printer port, routing each by port name to a CUPS
 * queue found by name, the system's default queue, or a device or file path written directly.
 * portRoute and portDevicePath choose the route from the port name and the kind of output.
 * EnviarImpressora sends one label text and EnviaArquivoPorta sends a print file's lines joined
 * together; both set `reached` once any byte has left. PortWriter does the direct writes with
 * non-blocking I/O under the printerTimeoutMs deadline, and cupsJob runs spooler jobs under the
 * same bound. createPrintFile makes a new per-box print file in a folder private to the user.
 */
#include "labels/printer_output.h"

#include "core/error.h"
#include "core/settings.h"
#include "core/text.h"
#include "labels/code_page.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cups/cups.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace labels {

namespace {

const QString kGeneric = QStringLiteral("GENERIC");

QString systemError(const QString &what, int err)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// Blocks SIGPIPE in this thread while alive, and drops a SIGPIPE raised meanwhile: a reader
// that went away makes the write fail with EPIPE instead of ending the host process.
class SigPipeGuard {
public:
    SigPipeGuard()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        // SIGPIPE that was already pending before blocking is not this guard's, so the destructor
        // leaves it pending.
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~SigPipeGuard()
    {
        if (!m_wasPending) {
            const timespec zero{0, 0};
            // Consumes each SIGPIPE raised while blocked, so restoring the old mask does not
            // deliver it to the process.
            while (sigtimedwait(&m_set, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_wasPending = false;
};

int cupsTimeoutCallback(http_t *, void *)
{
    // A zero return tells CUPS to stop waiting instead of retrying.
    return 0;   // give up once the bounded wait has passed
}

http_t *connectCups(QString *error)
{
    // Opens a blocking connection to the configured CUPS server, waiting at most printerTimeoutMs
    // for the connect itself.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                printerTimeoutMs(), nullptr);
    if (!http) {
        if (error)
            *error = QStringLiteral("CUPS: %1").arg(QString::fromUtf8(cupsLastErrorString()));
        return nullptr;
    }
    // httpSetTimeout takes seconds, so the millisecond setting is divided: the default 10000 ms
    // gives 10 s per wait.
    httpSetTimeout(http, printerTimeoutMs() / 1000.0, cupsTimeoutCallback, nullptr);
    return http;
}

} // namespace

const QStringList &portasImpressoraLogin()
{
    // The fixed port names an operator may pick; portaImpressoraAceita returns them in this
    // spelling.
    static const QStringList portas = {QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
                                       QStringLiteral("LPT1"),  QStringLiteral("LPT2"),    QStringLiteral("LPT3"),
                                       QStringLiteral("COM1"),  QStringLiteral("COM2"),    QStringLiteral("COM3")};
    return portas;
}

QString portaImpressoraAceita(const QString &porta, const QStringList &configuradas)
{
    const QString p = porta.trimmed();
    if (p.isEmpty())
        return QString();
    // Fixed names match ignoring case and come back in their listed spelling ("lpt1" gives
    // "LPT1"). A configured port must match exactly after trimming, a blank configured entry never
    // matches, and an empty return means refused.
    for (const QString &nome : portasImpressoraLogin())
        if (p.compare(nome, Qt::CaseInsensitive) == 0)
            return nome;
    for (const QString &c : configuradas)
        if (!c.trimmed().isEmpty() && p == c.trimmed())
            return p;
    return QString();
}

QString mensagemPortaImpressoraRecusada(const QString &porta)
{
    if (porta.trimmed().isEmpty())
        return QStringLiteral("A porta de impressão não foi selecionada!");
    return QStringLiteral("Porta de impressão inválida: \"") + porta.trimmed()
           + QStringLiteral("\". Escolha uma das portas da lista (") + portasImpressoraLogin().join(QStringLiteral(", "))
           + QStringLiteral(") ou uma porta parametrizada para este terminal.");
}

int printerTimeoutMs()
{
    const qint64 ms = txt::strToIntDef(station::Settings::value(QStringLiteral("printer/write_timeout_ms")), 10000);
    // A missing or unreadable setting gives 10000. The value is clamped to 100 through 600000 ms,
    // so 50 becomes 100.
    return int(qBound<qint64>(qint64(100), ms, qint64(600000)));
}

PortRoute portRoute(const QString &port, PortUse use)
{
    // GENERIC goes to the spooler except for graphics files. TSPRN always goes to the system
    // printer, and PRN does too except for direct text, which is written to a device. Every other
    // name is a device.
    if (use != PortUse::GraphicsFile && port.compare(kGeneric, Qt::CaseInsensitive) == 0)
        return PortRoute::Spooler;
    if (port == QLatin1String("TSPRN"))
        return PortRoute::SystemPrinter;
    if (port == QLatin1String("PRN") && use != PortUse::DirectText)
        return PortRoute::SystemPrinter;
    return PortRoute::Device;
}

QString portDevicePath(const QString &port, PortUse use)
{
    // Direct text on PRN uses the ports/PRN setting, falling back to the device mapped for LPT1.
    if (port == QLatin1String("PRN") && use == PortUse::DirectText)
        return station::Settings::value(QStringLiteral("ports/PRN"), station::Settings::devicePath(QStringLiteral("LPT1")));
    const QString mapped = station::Settings::devicePath(port);
    // A port with no mapped device is used as a path as it stands.
    return mapped.isEmpty() ? port : mapped;
}

// --- device writes ----------------------------------------------------------------------------

PortWriter::~PortWriter()
{
    if (m_fd >= 0) {
        trimRegularFile();
        ::close(m_fd);
    }
}

bool PortWriter::trimRegularFile()
{
    // Only regular files are cut to the bytes this writer wrote. The open has no O_TRUNC, so
    // without this a short label written over a longer old file would keep the old file's tail.
    if (!m_regular || ::ftruncate(m_fd, off_t(m_written)) == 0)
        return true;
    m_error = systemError(QStringLiteral("ftruncate"), errno);
    return false;
}

bool PortWriter::open(const QString &path)
{
    m_error.clear();
    if (path.isEmpty()) {
        m_error = QStringLiteral("no device");
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    // A directory is refused before opening, with the EISDIR message.
    if (exists && S_ISDIR(st.st_mode)) {
        m_error = systemError(path, EISDIR);
        return false;
    }
    // O_NONBLOCK makes a stalled device return EAGAIN instead of hanging; write then waits with
    // poll up to the deadline.
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    // A path that does not exist is created as a regular file; an existing device is opened as it
    // is, without O_CREAT.
    if (!exists || S_ISREG(st.st_mode))
        flags |= O_CREAT;
    m_fd = ::open(native.constData(), flags, 0666);
    if (m_fd < 0) {
        m_error = systemError(path, errno);
        return false;
    }
    struct stat opened {};
    // m_regular decides the truncation on close and m_tty the output flush on timeout; m_written
    // restarts at zero for every open.
    m_regular = ::fstat(m_fd, &opened) == 0 && S_ISREG(opened.st_mode);
    m_written = 0;
    m_tty = !m_regular && ::isatty(m_fd);
    return true;
}

bool PortWriter::write(const QByteArray &bytes)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("not open");
        return false;
    }
    SigPipeGuard guard;
    QElapsedTimer clock;
    clock.start();
    // One deadline covers the whole buffer: elapsed time is counted from the first write, not per
    // chunk.
    const int timeout = printerTimeoutMs();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            m_written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = systemError(QStringLiteral("write"), errno);
            return false;
        }
        // Reached on EAGAIN or a zero-byte write: waits for room until the deadline runs out.
        const qint64 left = timeout - clock.elapsed();
        if (left <= 0) {
            m_error = QStringLiteral("the device took no data for %1 ms").arg(timeout);
            if (m_tty)
                ::tcflush(m_fd, TCOFLUSH);   // a close would otherwise wait for the stuck data
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        // An EINTR or a poll timeout falls back into the loop, where the deadline check ends it.
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno != EINTR) {
            m_error = systemError(QStringLiteral("poll"), errno);
            return false;
        }
        // An error or hangup with no POLLOUT means the reader is gone, so nothing more can be
        // written.
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            m_error = QStringLiteral("the device went away");
            return false;
        }
    }
    return true;
}

bool PortWriter::close()
{
    if (m_fd < 0)
        return true;
    const bool trimmed = trimRegularFile();
    const int fd = m_fd;
    // m_fd is cleared before closing so the destructor never closes the descriptor a second time.
    m_fd = -1;
    // A failed truncation still closes the descriptor and keeps the ftruncate error as the
    // message.
    if (!trimmed) {
        ::close(fd);
        return false;
    }
    // EINTR from close is not reported as a failure.
    if (::close(fd) != 0 && errno != EINTR) {
        m_error = systemError(QStringLiteral("close"), errno);
        return false;
    }
    return true;
}

bool writeToDevice(const QString &path, const QByteArray &bytes, QString *error, bool *reached)
{
    PortWriter w;
    // `reached` follows the bytes actually written, so a write that failed partway still counts as
    // delivered.
    bool ok = w.open(path) && w.write(bytes);
    QString err = w.errorString();
    if (reached && w.written() > 0)
        *reached = true;
    // A close error replaces the result only when open and write succeeded; otherwise the first
    // error is kept.
    if (!w.close() && ok) {
        ok = false;
        err = w.errorString();
    }
    if (!ok && error)
        *error = err;
    return ok;
}

// --- CUPS ---------------------------------------------------------------------------------------

bool cupsJob(const QString &printerNamePart, const QByteArray &bytes, bool raw, QString *error, QString *queueUsed,
             bool *reached)
{
    QString err;
    http_t *http = connectCups(&err);
    if (!http) {
        if (error)
            *error = err;
        return false;
    }
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    QByteArray queue;
    const QString part = printerNamePart.toUpper();
    // The queue is the first non-instance destination whose name contains the part ignoring case
    // ("Generic" matches "zebra_generic"). Failing that it is the list's default destination, then
    // the server's default.
    if (!part.isEmpty())
        for (int i = 0; i < count && queue.isEmpty(); ++i)
            if (!dests[i].instance && QString::fromUtf8(dests[i].name).toUpper().contains(part))
                queue = dests[i].name;
    if (queue.isEmpty())
        for (int i = 0; i < count && queue.isEmpty(); ++i)
            if (dests[i].is_default)
                queue = dests[i].name;
    if (queue.isEmpty()) {
        if (const char *def = cupsGetDefault2(http))
            queue = def;
    }
    // The names are freed here, so the chosen one was copied into `queue` first.
    cupsFreeDests(count, dests);
    bool ok = false;
    if (queue.isEmpty()) {
        err = QStringLiteral("CUPS: no printer queue");
    } else {
        // A job id of zero or less means CUPS refused to create the job.
        const int job = cupsCreateJob(http, queue.constData(), "Spooler Document Name", 0, nullptr);
        if (job <= 0) {
            err = QStringLiteral("CUPS %1: %2").arg(QString::fromUtf8(queue), QString::fromUtf8(cupsLastErrorString()));
        } else if (cupsStartDocument(http, queue.constData(), job, "Spooler Document Name",
                                     raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
            err = QStringLiteral("CUPS %1: %2").arg(QString::fromUtf8(queue), QString::fromUtf8(cupsLastErrorString()));
            cupsCancelJob2(http, queue.constData(), job, 0);
        } else {
            // `reached` is set once the document has started with data to send, before the write,
            // so a failing write still counts as delivered.
            if (reached && !bytes.isEmpty())
                *reached = true;
            const bool written = cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
            const ipp_status_t finished = cupsFinishDocument(http, queue.constData());
            // Success needs the data to be accepted and a finish status within IPP's successful
            // range.
            ok = written && finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
            if (!ok) {
                err = QStringLiteral("CUPS %1: %2").arg(QString::fromUtf8(queue), QString::fromUtf8(cupsLastErrorString()));
                cupsCancelJob2(http, queue.constData(), job, 0);
            }
        }
    }
    httpClose(http);
    // `queueUsed` is set even on failure; it is empty when no queue was found.
    if (queueUsed)
        *queueUsed = QString::fromUtf8(queue);
    if (!ok && error)
        *error = err;
    return ok;
}

bool EnviarImpressoraSpool(const QString &printerNamePart, const QString &text, QString *error, bool *reached)
{
    // The text goes as raw UTF-8 with no line end added, unlike the other routes.
    return cupsJob(printerNamePart, text.toUtf8(), true, error, nullptr, reached);
}

// --- label text ---------------------------------------------------------------------------------

void EnviarImpressora(const QString &text, const QString &port, bool *reached)
{
    // A blank text sends nothing and is not an error.
    if (txt::trim(text).isEmpty())
        return;
    bool ok = false;
    switch (portRoute(port, PortUse::DirectText)) {
    case PortRoute::Spooler:
        // The spooler route looks for a queue whose name contains "Generic". The other two routes
        // add CR LF to the text.
        ok = EnviarImpressoraSpool(QStringLiteral("Generic"), text, nullptr, reached);
        break;
    case PortRoute::SystemPrinter:
        ok = cupsJob(QString(), (text + QStringLiteral("\r\n")).toUtf8(), false, nullptr, nullptr, reached);
        break;
    case PortRoute::Device:
        ok = writeToDevice(portDevicePath(port, PortUse::DirectText), (text + QStringLiteral("\r\n")).toUtf8(), nullptr,
                           reached);
        break;
    }
    // A failure on any route becomes one station::Error naming the port.
    if (!ok)
        throw station::Error(QStringLiteral("Problemas ao abrir conexão com a porta ") + port
                             + QStringLiteral(" da impressora !"));
}

bool EnviaArquivoPorta(const QString &fileName, const QString &port, const MessageFn &mostraMensagem, bool *reached)
{
    const auto show = [&](const QString &m) {
        if (mostraMensagem)
            mostraMensagem(m, 20);
    };
    // A missing print file returns false without showing a message.
    if (!QFileInfo::exists(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        show(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + fileName + QStringLiteral("\"!"));
        return false;
    }
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        show(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + fileName + QStringLiteral("\"!"));
        return false;
    }
    file.close();
    // The lines, joined without separators.
    QByteArray joined = raw;
    // CR LF pairs are removed before lone CR and LF, so each line break is dropped exactly once:
    // "AB\r\nCD\n" becomes "ABCD".
    joined.replace("\r\n", "");
    joined.replace('\r', "");
    joined.replace('\n', "");
    // A file holding only line breaks counts as sent, with nothing written.
    if (joined.isEmpty())
        return true;
    // Decoded from the code page for the spooler and system routes, which resend it as UTF-8; the
    // device route writes the raw bytes instead.
    const QString text = fromCodePage(joined);

    switch (portRoute(port, PortUse::PrintFile)) {
    case PortRoute::Spooler:
        // On this route the port name itself is the part searched for in queue names.
        if (!EnviarImpressoraSpool(port, text, nullptr, reached)) {
            show(QStringLiteral("Problemas ao abrir a porta ") + port + QStringLiteral(" da impressora !"));
            return false;
        }
        return true;
    case PortRoute::SystemPrinter:
        if (!cupsJob(QString(), (text + QStringLiteral("\r\n")).toUtf8(), false, nullptr, nullptr, reached)) {
            show(QStringLiteral("Problemas ao abrir a porta ") + port + QStringLiteral(" da impressora !"));
            return false;
        }
        return true;
    case PortRoute::Device:
        break;
    }
    bool ok = true;
    PortWriter w;
    if (!w.open(portDevicePath(port, PortUse::PrintFile))) {
        show(QStringLiteral("Problemas ao abrir a porta ") + port + QStringLiteral(" da impressora !"));
        return false;
    }
    if (!w.write(joined + QByteArrayLiteral("\r\n"))) {
        show(QStringLiteral("Problemas ao enviar dados para a impressora !"));
        ok = false;
    }
    // `reached` is set even when the write or the close then fails.
    if (reached && w.written() > 0)
        *reached = true;
    if (!w.close()) {
        show(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
        ok = false;
    }
    return ok;
}

// --- print files --------------------------------------------------------------------------------

QString printFileFolder()
{
    // Private to the user, like the temporary folder it lives in; empty when refused.
    try {
        const QString dir = station::Settings::tempDir() + QStringLiteral("/VORDA");
        station::Settings::ensurePrivateDir(dir);
        return dir;
    } catch (const station::Error &) {
        // A refused folder gives an empty path, which createPrintFile passes on as its own
        // failure.
        return QString();
    }
}

QString createPrintFile(const QString &numeroCaixa)
{
    QString safe;
    // Only ASCII letters, digits, "-" and "_" are kept and every other character becomes "_", so
    // the name stays inside the folder: "A/1" gives "A_1".
    for (const QChar c : numeroCaixa)
        safe += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    const QString folder = printFileFolder();
    if (folder.isEmpty())
        return QString();
    const QString base = folder + QStringLiteral("/etiqueta_") + safe;
    // The plain name is tried first, then up to 11 names with the current date-time appended.
    // NewOnly refuses an existing file, so an earlier print file is never overwritten.
    for (int attempt = 0; attempt <= 11; ++attempt) {
        const QString name = attempt == 0
            ? base
            : base + txt::formatDateTime(QStringLiteral("ddmmyy_hh_nn_ss"), QDateTime::currentDateTime());
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
    }
    // Empty when every name tried existed or could not be created.
    return QString();
}

} // namespace labels
