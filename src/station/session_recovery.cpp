// Recovery of the station after the database server came back: the connection restores the
// session's role, company and value lists on the new server session by itself; the station
// then reopens the order list and the product details on the order and product in force,
// and tells the operator once. Checked before every box and every few seconds.

#include "station/station_window.h"

#include "core/prompts.h"
#include "db/connection.h"
#include "db/u_vorda.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace station {

namespace {
const QString kConexaoRestabelecida = QStringLiteral(
    "A conexão com o banco de dados foi perdida e já foi restabelecida.\r"
    "A estação continua com a mesma ordem e o mesmo produto.");
constexpr int kIntervaloVerificacaoMs = 5000;
}

void TF_ImpressaoEtiquetas::iniciaRetomadaSessao()
{
    if (db::Connection *c = db::Connection::find(kDataBase))
        geracaoSessao = c->sessionGeneration();
    TimerSessao = new QTimer(this);
    TimerSessao->setObjectName(QStringLiteral("TimerSessao"));
    TimerSessao->setInterval(kIntervaloVerificacaoMs);
    connect(TimerSessao, &QTimer::timeout, this, [this] {
        // Not under a dialog of the station: its command finishes on what it read.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window())
            return;
        // In the background: a server still away is told by the next command, not here.
        try {
            retomaSessaoServidor();
        } catch (const std::exception &e) {
            qDebug().noquote() << "station: the database server is still away:" << e.what();
        }
    });
    TimerSessao->start();
}

void TF_ImpressaoEtiquetas::retomaSessaoServidor()
{
    db::Connection *c = db::Connection::find(kDataBase);
    if (!c || !c->isOpen())
        return;
    c->checkSession();
    const quint64 geracao = c->sessionGeneration();
    if (geracao == geracaoSessao)
        return;
    geracaoSessao = geracao;
    // The results the station holds came from the old session: read them again on the order
    // and item the operator has chosen (the value lists they use are back on the server).
    if (!Edit2->text().trimmed().isEmpty())
        reabreProdutoConfirmacao();
    // Told once, after the command under way (a box goes on without waiting for the operator).
    QPointer<TF_ImpressaoEtiquetas> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            MostraMensagemPadrao(kConexaoRestabelecida, 15, false);
    });
}

} // namespace station
