/*
 * Builds the lot prompt and checks the typed lot number against the lot parameters of the current
 * company and of the origin and operation held in the shared EstadoEstacao. validaLote is the one
 * check used everywhere: leaving Edit1 runs it through Edit1Exit, which calls Abort when it fails,
 * and OK, the search button and the window's close control run it before they close the dialog or
 * fill the field. A valid lot copies its parameter id, piece-count flag and weight flag into the
 * station state, and reports its number and description through mostraLote. botaoSaida tells the
 * caller whether Cancel (2) or any other path (1) ended the dialog.
 */
#include "dialogs/lot_dialog.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/search_dialog.h"
#include "rules/station_queries.h"
#include "rules/station_rules.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

namespace station {

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(EstadoEstacao &estado, QWidget *parent)
    : TFilter5(parent), m_estado(estado)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"));
    setWindowTitle(QStringLiteral("Informe o Lote"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Lote"), clientArea());
    Edit1 = new QLineEdit(clientArea());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumHeight(40);
    title->setBuddy(Edit1);
    SpeedButton3 = new QToolButton(clientArea());
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    SpeedButton3->setMinimumSize(40, 40);
    Label16 = new QLabel(clientArea());
    Label16->setObjectName(QStringLiteral("Label16"));
    CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), clientArea());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g->addWidget(title, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(SpeedButton3, 0, 2);
    g->addWidget(Label16, 1, 0, 1, 3);
    g->addWidget(CheckBox1, 2, 0, 1, 3);
    resize(460, 200);

    connect(SpeedButton3, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton3Click(); }));
    onExit(Edit1, [this] { Edit1Exit(); });
}

// Only non-spontaneous show events, that is the program showing the dialog rather than the window
// system restoring it, run FormShow, so focus and botaoSaida are reset once per opening.
void TF_ImpressaoEtiquetasAlteraLote::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_ImpressaoEtiquetasAlteraLote::FormShow()
{
    Edit1->setFocus();
    // Reset on every opening so that an earlier Cancel does not carry over into this one.
    botaoSaida = 1;
}

bool TF_ImpressaoEtiquetasAlteraLote::validaLote()
{
    // A blank field becomes "0", so it is looked up as lot 0 rather than skipped, and it passes
    // only if lot 0 has parameters.
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(QStringLiteral("0"));
    qint64 numero = 0;
    bool found = false;
    // Text that is not an integer skips the query, and found stays false, which leads to the
    // refusal message below.
    if (txt::tryStrToInt(Edit1->text(), numero)) {
        db::Query q;
        q.setSql(sql::Q_ParametroLote);
        q.setParam(QStringLiteral("codigo_empresa"), EmpresaAtual());
        q.setParam(QStringLiteral("numero_lote"), numero);
        q.setParam(QStringLiteral("origem"), m_estado.Origem);
        q.setParam(QStringLiteral("operacao"), m_estado.Operacao);
        q.open();
        if (!q.isEmpty()) {
            found = true;
            m_estado.parametro_lote = q.field(QStringLiteral("ID_PARAMETRO_LOTE"));
            m_estado.valida_qtde_peca = q.field(QStringLiteral("VALIDA_QTDE_PECA"));
            m_estado.validaPesoMinimoMaximo = concedeDireito(q.field(QStringLiteral("VALIDA_PESO")));
            const QString descricao = q.field(QStringLiteral("DESCRICAO")).toString();
            // mostraLote may be unset; the description still goes to Label16 either way.
            if (mostraLote)
                mostraLote(q.field(QStringLiteral("NUMERO_LOTE")).toString(), descricao);
            Label16->setText(descricao);
        }
    }
    // After the refusal, focus returns to Edit1 so the operator can retype the lot.
    if (!found) {
        Prompt p;
        p.style = PromptStyle::StationMessage;
        p.text = kLoteInvalido;
        p.sound = true;
        p.buttons = {QStringLiteral("&OK")};
        PromptService::instance().ask(p);
        Edit1->setFocus();
    }
    return found;
}

void TF_ImpressaoEtiquetasAlteraLote::Edit1Exit()
{
    if (!validaLote())
        Abort();
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton2Click()
{
    botaoSaida = 1;
    // This is read before clearActiveControl moves focus. If Edit1 had focus, leaving it has
    // already validated the lot, so validaLote is not run a second time.
    const bool leftEdit = activeControl(this) == Edit1;
    // A false result means the exit handler refused the lot; the dialog then stays open.
    if (!clearActiveControl(this))
        return;   // leaving the lot refused it
    if (!leftEdit && !validaLote())
        return;
    done(mrOk);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton1Click()
{
    // Cancel closes without validating the lot.
    botaoSaida = 2;
    done(mrCancel);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click()
{
    TF_PesquisaGlobal5 *search = TF_PesquisaGlobal5::instance();
    if (!search)
        return;
    const QVariant numero = search->Open(sql::PesquisaLote(EmpresaAtual(), m_estado.Origem, m_estado.Operacao),
                                         1, 2, 1, pgWordSearch);
    // A null result means the search was dismissed, and the field keeps its text.
    if (numero.isNull())
        return;
    Edit1->setText(numero.toString());
    // Validating at once fills Label16 and the station state. The result is ignored; a failure
    // shows its message and leaves the dialog open.
    validaLote();
}

bool TF_ImpressaoEtiquetasAlteraLote::FormKeyDown(QKeyEvent *event)
{
    // F3 opens the search only while Edit1 has focus; returning true marks the key as handled.
    if (event->key() == Qt::Key_F3 && QApplication::focusWidget() == Edit1) {
        guard(this, [this] { SpeedButton3Click(); });
        return true;
    }
    return false;
}

void TF_ImpressaoEtiquetasAlteraLote::closeEvent(QCloseEvent *event)
{
    // The window's own close control: closes only on a valid lot.
    event->ignore();
    guard(this, [this] {
        // The close control counts as OK (1), and an invalid lot keeps the window open after the
        // refusal message.
        botaoSaida = 1;
        if (validaLote())
            done(mrOk);
    });
}

} // namespace station
