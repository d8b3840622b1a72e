#include "labels/delivery_journal.h"

#include "core/settings.h"
#include "db/db_error.h"
#include "labels/shelf_storage.h"

#include <QCryptographicHash>
#include <QHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/file.h>
#include <unistd.h>

namespace labels::entrega {

const QString kMotivoInterrompida = QStringLiteral(
    "07-Impressão interrompida: o servidor ou a estação parou entre a gravação da caixa e a etiqueta");

namespace {

QMutex g_mutex;
// The connection and session last settled (touched under g_mutex).
const void *g_conexaoConciliada = nullptr;
quint64 g_geracaoConciliada = 0;
// The server session each job connection name was last on (vorda.sessao_atual()).
QHash<QString, QString> g_sessaoAnterior;

QString idInstalacao();

// How long a new session waits for the job's previous one to end when it ends it: at most
// 3 s, and well within the connection's wait for an answer (a stopped backend never ends).
int esperaSessaoAnteriorMs(const db::Connection &c)
{
    return c.answerWait() > 0 ? std::clamp(c.answerWait() / 2, 1, 3000) : 3000;
}

// Durable commits and the delivery record, for every session of the job's connection. Runs
// before the role is set (the login's own rights): a previous session of the job that is
// still alive on the server (it stopped answering, and the job gave it up) is ended here, so
// that the boxes it left pending belong to a dead session and the next reconciliation
// settles them. Its key names the very backend (process and start), never another.
void preparaSessao(db::Connection &c)
{
    QString anterior;
    {
        QMutexLocker lock(&g_mutex);
        anterior = g_sessaoAnterior.value(c.name().toUpper());
    }
    const db::Result r = c.exec(
        QStringLiteral(
            "SELECT set_config('synchronous_commit', "
            "         CASE WHEN current_setting('synchronous_standby_names') <> '' THEN 'remote_apply' ELSE 'on' END, false), "
            "       set_config('estacao.registra_entrega', '1', false), "
            "       set_config('estacao.instalacao', :instalacao, false), "
            "       vorda.sessao_atual() AS sessao, "
            "       (SELECT bool_and(pg_terminate_backend(a.pid, :espera)) FROM pg_stat_activity a "
            "         WHERE vorda.chave_sessao(a.pid, a.backend_start) = :anterior::text "
            "           AND a.pid <> pg_backend_pid() AND pg_has_role(a.usesysid, 'USAGE')) AS encerrada"),
        {{QStringLiteral("instalacao"), idInstalacao()},
         {QStringLiteral("espera"), esperaSessaoAnteriorMs(c)},
         {QStringLiteral("anterior"), anterior}});
    if (r.value(0, 4).isValid() && !r.value(0, 4).isNull())
        qWarning().noquote() << "label job: its previous server session" << anterior << "was still alive; ended:"
                             << r.value(0, 4).toBool();
    QMutexLocker lock(&g_mutex);
    g_sessaoAnterior.insert(c.name().toUpper(), r.value(0, 3).toString());
}

QString pastaJornal()
{
    QString dir = station::Settings::value(QStringLiteral("labels/journal_dir")).trimmed();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/saida-producao");
    station::Settings::ensurePrivateDir(dir);
    return dir;
}

// This installation of the station: an id made once and kept beside its journals. The boxes
// it records pending on the server carry it, and it settles only those: its journal is the one
// that knows whether their labels went out (two machines given the same terminal name never
// settle each other's boxes). Empty when it can be neither read nor made.
QString idInstalacao()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString arquivo = pastaJornal() + QStringLiteral("/instalacao");
    const auto le = [&arquivo]() -> QString {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString id = QString::fromLatin1(f.read(64)).trimmed();
        return QUuid::fromString(id).isNull() ? QString() : id;
    };
    QString id = le();
    if (!id.isEmpty())
        return id;
    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString temp = arquivo + QStringLiteral(".novo");
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        const QByteArray bytes = id.toLatin1() + '\n';
        ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
        ::close(fd);
    }
    // Another process that made its own first keeps its own: link() never replaces it.
    if (ok && ::link(QFile::encodeName(temp).constData(), QFile::encodeName(arquivo).constData()) != 0 && errno != EEXIST)
        ok = false;
    QFile::remove(temp);
    id = le();
    if (id.isEmpty())
        qWarning().noquote() << "label job: the installation id could not be kept in" << arquivo;
    return id;
}

// The journal's lock, a file of its own beside it: an append of one process never falls
// between another's reading and rewriting of the journal.
class TravaJornal {
public:
    explicit TravaJornal(const QString &arquivo)
        : m_fd(::open(QFile::encodeName(arquivo + QStringLiteral(".trava")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TravaJornal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TravaJornal(const TravaJornal &) = delete;
    TravaJornal &operator=(const TravaJornal &) = delete;

private:
    int m_fd;
};

bool escreveTudo(int fd, const QByteArray &bytes)
{
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        feito += n;
    }
    return true;
}

// The ids of the journal's lines ("id numero_caixa").
QList<qint64> leJornal(const QString &arquivo, QHash<qint64, QByteArray> *linhas)
{
    QList<qint64> ids;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return ids;
    while (!f.atEnd()) {
        const QByteArray linha = f.readLine().trimmed();
        bool ok = false;
        const qint64 id = linha.split(' ').value(0).toLongLong(&ok);
        if (!ok || id <= 0)
            continue;   // a line cut by a crash
        ids << id;
        if (linhas)
            linhas->insert(id, linha);
    }
    return ids;
}

// Keeps in the journal the boxes of `manter` and every line written since `lidos` were read
// (atomically; no file when nothing is left).
void reescreveJornal(const QString &arquivo, const QSet<qint64> &manter, const QSet<qint64> &lidos)
{
    TravaJornal trava(arquivo);
    QHash<qint64, QByteArray> atuais;
    QList<QByteArray> linhas;
    for (qint64 id : leJornal(arquivo, &atuais))
        if (manter.contains(id) || !lidos.contains(id))
            linhas << atuais.value(id);
    if (linhas.isEmpty()) {
        QFile::remove(arquivo);
        return;
    }
    const QString temp = arquivo + QStringLiteral(".novo");
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QByteArray bytes;
    for (const QByteArray &l : linhas)
        bytes += l + '\n';
    const bool ok = escreveTudo(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok)
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(arquivo).constData());
    else
        QFile::remove(temp);
}

} // namespace

QString arquivoJornal(db::Connection &c, const QString &nomeTerminal)
{
    const QByteArray banco = c.handle() ? QByteArray(PQdb(c.handle())) : QByteArray();
    const QByteArray chave = QCryptographicHash::hash(banco + '\n' + nomeTerminal.trimmed().toUpper().toUtf8(),
                                                      QCryptographicHash::Sha256)
                                 .toHex()
                                 .left(20);
    return pastaJornal() + QStringLiteral("/entregas-") + QString::fromLatin1(chave) + QStringLiteral(".log");
}

std::unique_ptr<db::Connection> abreConexaoJob(const QString &name, const db::SessionIdentity &identity)
{
    // A job waits for the server's answer as long as the window does, and at least its own
    // longest lock wait (a contended shelf slot) and a little more.
    db::SessionIdentity id = identity;
    if (id.answerWaitMs > 0)
        id.answerWaitMs = std::max(id.answerWaitMs, esperaPrateleiraMs() + 2000);
    auto c = db::Connection::openLike(name, id, preparaSessao);
    QMutexLocker lock(&g_mutex);
    g_conexaoConciliada = nullptr;   // a new connection: its first job settles
    return c;
}

QStringList reconcilia(db::Connection &c, const QString &nomeTerminal)
{
    // A server that restarted since the last job: the connection logs in again first (a new
    // session to settle from).
    c.checkSession();
    {
        QMutexLocker lock(&g_mutex);
        if (g_conexaoConciliada == &c && g_geracaoConciliada == c.sessionGeneration())
            return {};
    }
    const QString arquivo = arquivoJornal(c, nomeTerminal);
    const QList<qint64> entregues = leJornal(arquivo, nullptr);
    QStringList lista;
    for (qint64 id : entregues)
        lista << QString::number(id);
    const db::Result r = c.exec(
        QStringLiteral("SELECT /*PRG# 4902*/ id_lote_entrada, numero_caixa, confirmada, outra_sessao "
                       "  FROM vorda_pcp.reconcilia_entregas(:nome_terminal, :entregues::integer[], :motivo, :instalacao)"),
        {{QStringLiteral("nome_terminal"), nomeTerminal},
         {QStringLiteral("entregues"), QStringLiteral("{") + lista.join(QLatin1Char(',')) + QStringLiteral("}")},
         {QStringLiteral("motivo"), kMotivoInterrompida},
         {QStringLiteral("instalacao"), idInstalacao()}});
    QStringList avisos;
    QSet<qint64> pendentes;
    bool outraViva = false;
    for (int row = 0; row < r.rowCount(); ++row) {
        const qint64 id = r.value(row, 0).toLongLong();
        const QVariant confirmada = r.value(row, 2);
        if (confirmada.isNull() || !confirmada.isValid()) {
            // A box of another session that is still alive: settled by a later job, once it ended.
            outraViva = outraViva || r.value(row, 3).toBool();
            pendentes.insert(id);
        } else if (!confirmada.toBool()) {
            const QString numero = r.value(row, 1).toString();
            qWarning().noquote() << "label job: box" << numero << "undone, its print was interrupted";
            avisos << QStringLiteral("Atenção! A caixa ") + numero
                          + QStringLiteral(" foi desfeita: a conexão com o servidor ou a estação caiu antes de a "
                                           "etiqueta ser impressa.\rPese a caixa novamente.");
        }
    }
    reescreveJornal(arquivo, pendentes, QSet<qint64>(entregues.cbegin(), entregues.cend()));
    QMutexLocker lock(&g_mutex);
    g_conexaoConciliada = outraViva ? nullptr : &c;
    g_geracaoConciliada = c.sessionGeneration();
    return avisos;
}

void registraEntregue(db::Connection &c, const QString &nomeTerminal, const QVariant &idLoteEntrada,
                      const QString &numeroCaixa)
{
    if (!idLoteEntrada.isValid() || idLoteEntrada.isNull())
        return;
    try {
        const QString arquivo = arquivoJornal(c, nomeTerminal);
        TravaJornal trava(arquivo);
        const int fd = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            qWarning().noquote() << "label job: delivery journal not writable:" << arquivo;
            return;
        }
        const QByteArray linha = QByteArray::number(idLoteEntrada.toLongLong()) + ' '
                                 + numeroCaixa.toUtf8().replace('\n', ' ') + '\n';
        if (!escreveTudo(fd, linha) || ::fdatasync(fd) != 0)
            qWarning().noquote() << "label job: delivery journal not written:" << arquivo;
        ::close(fd);
    } catch (const std::exception &e) {
        qWarning().noquote() << "label job: delivery journal:" << e.what();
    }
}

} // namespace labels::entrega
