#pragma once
// Delivery of label text to the terminal's printer port.
//
// Port names (the login window stores one per terminal):
//   "GENERIC" (any letter case)  a raw job to the first CUPS queue whose name contains "Generic"
//                                (ignoring letter case), else to the default queue
//   "TSPRN"                      a plain-text job to the default CUPS queue (the system printer)
//   "PRN"                        direct text: the device of the setting ports/PRN (default the
//                                LPT1 device); print files and graphics: as "TSPRN"
//   "LPTn", "COMn", "/dev/..."   the device the settings map the name to (core/settings.h)
//   anything else                a file of that name (relative names from the current folder)
//
// Writing to a device never waits without bound: a device that takes no data for
// printer/write_timeout_ms milliseconds (setting, default 10000) fails the write. CUPS
// requests use the same bound. Every failure is reported to the caller; nothing here touches
// a window (messages go through the callback the caller passes).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace labels {

// How a port name is reached.
enum class PortRoute { Spooler, SystemPrinter, Device };

// Route of a port name for direct text (EnviarImpressora), print files (EnviaArquivoPorta)
// and graphics files (which refuse "GENERIC" themselves and treat "generic" as a file).
enum class PortUse { DirectText, PrintFile, GraphicsFile };
PortRoute portRoute(const QString &port, PortUse use);
// The device or file path a Device route writes to.
QString portDevicePath(const QString &port, PortUse use);

// The printer ports the login offers, in its order.
const QStringList &portasImpressoraLogin();
// The label port a terminal may use: a port the login offers (in any letter case; returned
// in its own spelling) or one the terminal's parameters configure (`configuradas`: its
// PORTA_IMPRESSORA_1 and _2 as stored; a device or file path is accepted only this way).
// Anything else gives an empty string.
QString portaImpressoraAceita(const QString &porta, const QStringList &configuradas);
// The operator's message for a port that portaImpressoraAceita refuses.
QString mensagemPortaImpressoraRecusada(const QString &porta);

// The bounded wait of device writes and CUPS requests (milliseconds).
int printerTimeoutMs();

// Writes bytes to a device or file: open, write, close, each reported apart.
class PortWriter {
public:
    PortWriter() = default;
    ~PortWriter();
    PortWriter(const PortWriter &) = delete;
    PortWriter &operator=(const PortWriter &) = delete;

    // Creates or rewrites a file (its old bytes are overwritten and, at close, any beyond the
    // new ones cut off, which spares the file system the release of its blocks; the file ends
    // up holding exactly the bytes written); opens a device as it is.
    bool open(const QString &path);
    bool write(const QByteArray &bytes); // all bytes within the bounded wait
    bool close();
    QString errorString() const { return m_error; }
    // Bytes the device or file took so far (a failed write may have taken some).
    qint64 written() const { return m_written; }

private:
    bool trimRegularFile();

    int m_fd = -1;
    bool m_tty = false;
    bool m_regular = false;   // a regular file: rewritten in place and cut at close
    qint64 m_written = 0;
    QString m_error;
};

// One write of `bytes` to `path` (open + write + close); false with `error` on any failure.
// `reached` (when given) becomes true once any byte was taken by the device, also when the
// write or the close then failed.
bool writeToDevice(const QString &path, const QByteArray &bytes, QString *error = nullptr, bool *reached = nullptr);

// A job to CUPS. `printerNamePart` picks the first queue whose name contains it (upper-case
// comparison); an empty part or no match takes the default queue. `raw` sends the bytes
// untouched ("application/vnd.cups-raw"), otherwise as plain text. The document is named
// "Spooler Document Name". False with `error` when no queue exists or the job was refused.
// `reached` (when given) becomes true once the document's bytes were handed to the scheduler,
// also when the job then failed: what was handed over may already be printing.
bool cupsJob(const QString &printerNamePart, const QByteArray &bytes, bool raw, QString *error = nullptr,
             QString *queueUsed = nullptr, bool *reached = nullptr);

// The raw spooler job of the label text (UTF-8, nothing added).
bool EnviarImpressoraSpool(const QString &printerNamePart, const QString &text, QString *error = nullptr,
                           bool *reached = nullptr);

// Sends label text to a port: nothing for a blank text; UTF-8 + CR LF. Raises station::Error
// "Problemas ao abrir conexão com a porta <port> da impressora !" on any failure. `reached`
// (when given) becomes true once any byte of the text reached the port, also when it raises.
void EnviarImpressora(const QString &text, const QString &port, bool *reached = nullptr);

// Shows one message of the label job (text, font size; always with the error sound).
using MessageFn = std::function<void(const QString &text, int fontSize)>;

// Delivers a print file: its lines (code page) joined without separators, then CR LF.
// Returns whether the text was delivered; a missing file fails without a message, an empty
// one succeeds without sending. Messages go through `mostraMensagem` with font 20. `reached`
// (when given) becomes true once any byte reached the port, also when it then failed; it
// stays false for an empty file.
bool EnviaArquivoPorta(const QString &fileName, const QString &port, const MessageFn &mostraMensagem,
                       bool *reached = nullptr);

// The folder of print files ("VORDA" in the temporary folder), created private to the user
// (0700) when missing; empty when it is not a folder of this user.
QString printFileFolder();
// A new print file "etiqueta_" + box number in that folder (with the time as
// DDMMYY_HH_NN_SS when the name is taken; at most 11 such tries). The box number is used
// only through its letters, digits, '-' and '_' (anything else becomes '_'). Returns the
// created, empty file's path, or an empty string when every name was taken (or the folder
// is unusable). Files are created exclusively, never through an existing name or link.
QString createPrintFile(const QString &numeroCaixa);

} // namespace labels
