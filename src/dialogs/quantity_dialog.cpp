/*
 * Asks how many labels to print and drives a printing job owned by the caller, through callbacks:
 * imprimeEtiquetas starts the job, geradorExiste and geradorTerminou report on it, paraGerador
 * stops it and limpaGerador discards it. On each opening the company's maximum for multiple labels
 * is read, pre-filled and enforced when the field is left and again on Print. SpeedButton1 cancels
 * a running job without closing the dialog. Sair and the close box go through FormClose, which
 * stops and clears the job and clears the multiple-labels mark before the dialog closes. Enter
 * prints and Escape only cancels.
 */
#include "dialogs/quantity_dialog.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/num_edit.h"
#include "forms/single_form.h"
#include "rules/station_queries.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>

namespace station {

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    // The inherited OK button is relabelled as the print command.
    SpeedButton2->setText(QStringLiteral("&Imprimir"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Sair do programa"));
    connect(B_Sair, &QToolButton::clicked, this, guarded(this, [this] { B_SairClick(); }));

    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Quantidade"), clientArea());
    nedQtdEtq = new TNumEdit(clientArea());
    nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
    nedQtdEtq->setDecimals(0);
    nedQtdEtq->setMinimumHeight(40);
    title->setBuddy(nedQtdEtq);
    Gauge1 = new QProgressBar(clientArea());
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Label2 = new QLabel(clientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    BarEtiquetas = new QStatusBar(clientArea());
    BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
    BarEtiquetas->setSizeGripEnabled(false);
    g->addWidget(title, 0, 0);
    g->addWidget(nedQtdEtq, 0, 1);
    g->addWidget(Gauge1, 1, 0, 1, 2);
    g->addWidget(Label2, 2, 0, 1, 2);
    g->addWidget(BarEtiquetas, 3, 0, 1, 2);
    resize(480, 240);

    onExit(nedQtdEtq, [this] { nedQtdEtqExit(); });
}

QString TF_ImpressaoEtiquetaQuantidade::mensagemLimite(int limite)
{
    return QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ")
           + QString::number(limite) + QStringLiteral("!\nEste parâmetro está definido na guia Etiquetas.");
}

void TF_ImpressaoEtiquetaQuantidade::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_ImpressaoEtiquetaQuantidade::FormShow()
{
    Gauge1->setValue(0);
    B_Sair->setEnabled(true);
    // Cancel stays disabled until SpeedButton2Click starts a job.
    SpeedButton1->setEnabled(false);
    if (marcaMultiplasEtiquetas)
        marcaMultiplasEtiquetas(true);
    db::Query q;
    q.setSql(sql::QuantidadeMaximaEtiquetas);
    // A codigoEmpresa of 0 means the current company is used.
    q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa != 0 ? codigoEmpresa : EmpresaAtual());
    q.open();
    // No row, or a stored 0, gives limite 0, which means there is no maximum and the field keeps
    // its previous value. With limite 50 the field is pre-filled with 50, and leaving it at 60 is
    // refused.
    limite = q.isEmpty() ? 0 : q.field(QStringLiteral("QUANTIDADE_MAX_ETIQ_MULTIPLA")).toInt();
    if (limite != 0)
        nedQtdEtq->setValue(limite);
    nedQtdEtq->setFocus();
}

void TF_ImpressaoEtiquetaQuantidade::nedQtdEtqExit()
{
    if (limite != 0 && nedQtdEtq->Value() > limite) {
        MostraMensagemPadrao(mensagemLimite(limite), 15, true);
        Abort();
    }
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click()
{
    // The limit check runs first, so an over-limit count is reported before any job is checked or
    // started.
    nedQtdEtqExit();
    // A second job is refused while one exists and has not finished; a missing geradorTerminou
    // counts as not finished.
    if (geradorExiste && geradorExiste() && !(geradorTerminou && geradorTerminou())) {
        MostraMensagemPadrao(QStringLiteral("Processo em andamento !!!\n\nAguarde o encerramento"), 25, true);
        return;
    }
    // Zero or negative counts are refused with a message, and the dialog stays open.
    if (nedQtdEtq->Value() <= 0) {
        MostraMensagemPadrao(QStringLiteral("Informe a quantidade de Etiquetas!"), 25, true);
        return;
    }
    Label2->setText(QStringLiteral("Processando Impressão de Etiquetas..."));
    // The count is truncated to an int and kept in qtde_etiquetas before it is passed to the job.
    qtde_etiquetas = int(nedQtdEtq->Value());
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(true);
    if (imprimeEtiquetas)
        imprimeEtiquetas(qtde_etiquetas);
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click()
{
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(false);
    // The job is stopped and the status text changed only when a job exists; otherwise Cancel only
    // resets the buttons.
    if (geradorExiste && geradorExiste()) {
        if (paraGerador)
            paraGerador(false);
        Label2->setText(QStringLiteral("Processo Cancelado"));
    }
}

void TF_ImpressaoEtiquetaQuantidade::reject()
{
    // Escape is routed to the cancel logic, so it stops a running job without closing the dialog.
    guard(this, [this] { SpeedButton1Click(); });
}

bool TF_ImpressaoEtiquetaQuantidade::FormKeyDown(QKeyEvent *event)
{
    // Enter anywhere in the dialog prints.
    if (isEnterKey(event)) {
        guard(this, [this] { SpeedButton2Click(); });
        return true;
    }
    return false;
}

void TF_ImpressaoEtiquetaQuantidade::B_SairClick()
{
    // FormClose runs before done, so the job is stopped and cleared before the dialog returns.
    // Sair always returns mrOk.
    FormClose();
    done(mrOk);
}

void TF_ImpressaoEtiquetaQuantidade::FormClose()
{
    if (geradorExiste && geradorExiste()) {
        // A failure while stopping the job is swallowed so that the cleanup below still runs.
        try {
            if (paraGerador)
                paraGerador(true);
        } catch (...) {
            // a failure to stop the job is ignored
        }
    }
    if (limpaGerador)
        limpaGerador();
    if (marcaMultiplasEtiquetas)
        marcaMultiplasEtiquetas(false);
}

void TF_ImpressaoEtiquetaQuantidade::closeEvent(QCloseEvent *event)
{
    // The window's close box closes like "&Sair".
    event->ignore();
    // Routing the close box through B_SairClick gives it the same cleanup and the same mrOk
    // result.
    guard(this, [this] { B_SairClick(); });
}

} // namespace station
