// Production lot and slaughter lots: the automatic lot, the lot command with its rights and
// release login, the slaughter-lot panel and its in-memory list of the box's lots.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/u_vorda.h"
#include "dialogs/lot_dialog.h"
#include "forms/control_events.h"
#include "forms/enable_controls.h"
#include "forms/guard.h"
#include "station/entry_prompts.h"
#include "rules/entry_queries.h"
#include "rules/label_issue.h"
#include "rules/station_queries.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace station {

namespace {

// Sets both text roles, so the same call colours labels and buttons. It also records the colour's
// name in the widget's "corLote" property.
void pinta(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::ButtonText, cor);
    w->setPalette(p);
    w->setProperty("corLote", cor.name());
}

} // namespace

// --- the production lot ----------------------------------------------------------------------

void TF_ImpressaoEtiquetas::BuscaLote()
{
    // 1.
    if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        // While a user-chosen lot is in force, its fields turn red and the automatic lookup is
        // skipped, so the chosen lot stays shown.
        for (QWidget *w : std::initializer_list<QWidget *>{Label22, Label16, B_Lote})
            pinta(w, Qt::red);
        return;
    }
    // 2.
    pinta(Label22, Qt::blue);
    pinta(Label16, Qt::blue);
    pinta(B_Lote, QColor(0, 0, 128));
    const qint64 ordem = ordemAtual();
    QVariant programacao;
    // Inside a box, the order's date comes from lookupsCaixa under its fingerprint; outside a box
    // it comes from BuscaValor. With order 0, `programacao` stays null.
    if (ordem != 0 && lookupsCaixa.inBox()) {
        // The box's confirmation: the order's date as BuscaValor reads it, held between boxes.
        const db::Result r = lookupsCaixa.lookup(issue_sql::DataProgramacaoOrdem, issue_sql::DataProgramacaoOrdemFingerprint,
                                                 {{QStringLiteral("id_tabela_pcp"), QString::number(ordem)}});
        // An empty result gives a null date, the same as having no order.
        programacao = r.isEmpty() ? QVariant() : r.value(0, 0);
    } else if (ordem != 0) {
        programacao = BuscaValor(QStringLiteral("VORDA_PCP.TABELA_PCP"), QStringLiteral("DATA_PROGRAMACAO"),
                                 QStringLiteral("ID_TABELA_PCP"), QString::number(ordem));
    }
    // 3.-4.
    db::Query q;
    // usesItemLot chooses between the order-item query and the operation query. It is given
    // whether a date was found, whether a product is loaded, and Edit2's text.
    if (usesItemLot(!programacao.isNull(), produtoCarregado(), Edit2->text())) {
        q.setSql(entry_sql::Q_BuscaLoteOP);
        q.setParam(QStringLiteral("id_tabela_pcp"), Q_DetalhesProduto.field(QStringLiteral("id_tabela_pcp")).toLongLong());
        q.setParam(QStringLiteral("id_item_tabela_pcp"), Q_DetalhesProduto.field(QStringLiteral("id_item_tabela_pcp")).toLongLong());
    } else {
        q.setSql(entry_sql::Q_BuscaLote);
        q.setParam(QStringLiteral("operacao"), Operacao);
    }
    q.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    q.setParam(QStringLiteral("origem"), Origem);
    q.setParam(QStringLiteral("username"), UsuarioAtual());
    // Either text is opened through lookupsCaixa under the same fingerprint.
    lookupsCaixa.open(q, issue_sql::BuscaLoteFingerprint);   // one of the two texts set above
    // Upper-cased here. ValidaLote later overwrites it with the lot parameter's `operacao` as
    // read, without upper-casing.
    operacao_lote = q.isEmpty() ? QString() : q.field(QStringLiteral("Operação")).toString().toUpper();
    // 5.
    if (!q.isEmpty()) {
        Label22->setText(q.field(QStringLiteral("Número do Lote")).toString());
        Label16->setText(q.field(QStringLiteral("Descrição")).toString());
        // A found lot is validated at once, which loads its parameters and adjusts the default
        // weight.
        ValidaLote();
    } else {
        Label22->clear();
        reclassifica = false;   // no lot in force, no reclassification
        mensagemEstacao(lotNotRegisteredMessage(), 13);
    }
}

void TF_ImpressaoEtiquetas::ValidaLote()
{
    // lotNumberOf classifies Label22's text. Nothing ends silently, Number loads the lot's
    // parameters, and any other outcome falls through to the invalid-lot message.
    const LotNumber numero = lotNumberOf(Label22->text());
    if (numero.outcome == LotNumber::Nothing)
        return;
    if (numero.outcome == LotNumber::Number) {
        // The box being confirmed has just read this lot: it is not read twice.
        const QVariantList lote{empresaLinha(), numero.numero};
        // Q_ParametroLote is reopened unless it is active and loteDaCaixa holds this same company
        // (compared as int) and number (compared as double).
        if (!(Q_ParametroLote.isActive() && loteDaCaixa.size() == 2 && loteDaCaixa.at(0).toInt() == lote.at(0).toInt()
              && loteDaCaixa.at(1).toDouble() == lote.at(1).toDouble())) {
            Q_ParametroLote.close();
            Q_ParametroLote.setParam(QStringLiteral("codigo_empresa"), lote.at(0));
            Q_ParametroLote.setParam(QStringLiteral("numero_lote"), numero.numero);
            abreParametroLote();
        }
        // No parameter row means no such lot, so the code falls through to the invalid-lot
        // message.
        if (!Q_ParametroLote.isEmpty()) {
            parametro_lote = Q_ParametroLote.field(QStringLiteral("id_parametro_lote"));
            valida_qtde_peca = Q_ParametroLote.field(QStringLiteral("valida_qtde_peca"));
            validaPesoMinimoMaximo = Q_ParametroLote.field(QStringLiteral("valida_peso")).toInt() == 1;
            operacao_lote = Q_ParametroLote.field(QStringLiteral("operacao")).toString();
            Label16->setText(Q_ParametroLote.field(QStringLiteral("descricao")).toString());
            loteSobra = Q_ParametroLote.field(QStringLiteral("sobra_producao")).toInt();
            // The new reclassifica is derived from its previous value and the lot's operation.
            reclassifica = reclassificaAfterLot(reclassifica, operacao_lote);
            AjustaPesoPadrao(false);
            return;
        }
    }
    // A lot number that is not a number, or no such lot.
    mensagemEstacao(invalidLotMessage(), 21);
}

void TF_ImpressaoEtiquetas::B_LoteClick()
{
    // 1.
    if (!B_Lote->isEnabled())
        return;
    // 2.
    if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        // A second press returns to the automatic lot. The flag is cleared before BuscaLote so
        // that it looks the lot up instead of painting it red.
        B_Lote->setText(QStringLiteral("<F9>&Lote"));
        gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
        BuscaLote();
        return;
    }
    // 3.
    auto direitos = [](const QString &usuario) {
        LotChangeRights r;
        db::Query q;
        q.setSql(sql::DireitosFuncionario);
        q.setParam(QStringLiteral("usuario"), usuario.toUpper());
        q.open();
        r.found = !q.isEmpty();
        if (r.found) {
            r.permiteAlterarLote = q.field(QStringLiteral("PERMITE_ALTERAR_LOTE_IMP_EQTA"));
            r.solicitaSenhaAlteraLote = q.field(QStringLiteral("SOLICITA_SENHA_ALTERA_LOTE"));
        }
        return r;
    };
    const LotChangeRights rights = direitos(UsuarioAtual());
    LotChangeDecision decisao = lotChangeDecision(rights, UsuarioAtual());
    if (decisao.outcome == LotChangeDecision::AskRelease) {
        bool conectou = false;
        QString liberador;
        // Without m_login, `conectou` stays false and `liberador` stays empty, so
        // afterReleaseLogin sees a failed release.
        if (m_login) {
            const LoginContext::Liberacao liberacao = m_login->pedeLiberacao(this);
            conectou = liberacao.conectou;
            liberador = liberacao.usuario;
        }
        // The current user's rights are read again after the release login before deciding.
        decisao = afterReleaseLogin(conectou, direitos(UsuarioAtual()), UsuarioAtual());
        // The user who released the change must hold the right as well.
        if (decisao.outcome == LotChangeDecision::Allowed && liberador.toUpper() != UsuarioAtual().toUpper()) {
            // The releaser's own decision replaces the allowed one only when that decision is not
            // Allowed, so either user lacking the right stops the change.
            const LotChangeDecision doLiberador = afterReleaseLogin(true, direitos(liberador), liberador);
            if (doLiberador.outcome != LotChangeDecision::Allowed)
                decisao = doLiberador;
        }
    }
    // Silent ends with no message; Refused shows the decision's message.
    if (decisao.outcome == LotChangeDecision::Silent)
        return;
    if (decisao.outcome == LotChangeDecision::Refused) {
        mensagemEstacao(decisao.message, 13);
        return;
    }
    // 4.
    pesagemAtiva = false;
    // Weighing is switched off and the scale buffer emptied before the dialog opens. Step 6
    // switches weighing back on only under its own condition.
    LimpaBufferBalanca();
    bool confirmado = false;
    QString numeroDigitado;
    bool definitivo = false;
    // The window writes a valid lot into the station as soon as it is typed; a cancelled
    // change leaves the lot in force as it was.
    const QVariant loteAntes = parametro_lote, validaPecasAntes = valida_qtde_peca;
    const bool validaPesoAntes = validaPesoMinimoMaximo;
    const QString numeroAntes = Label22->text(), descricaoAntes = Label16->text();
    {
        // The dialog lives in its own scope. Its results are copied out before it is destroyed. An
        // exit button of 1 means confirmed.
        TF_ImpressaoEtiquetasAlteraLote dialogo(*this, this);
        dialogo.mostraLote = [this](const QString &numero, const QString &descricao) {
            Label22->setText(numero);
            Label16->setText(descricao);
        };
        dialogo.exec();
        confirmado = dialogo.botaoSaida == 1;
        numeroDigitado = dialogo.Edit1->text().trimmed();
        definitivo = dialogo.CheckBox1->isChecked();
    }
    // A cancelled dialog restores the five values saved before it opened.
    if (!confirmado) {
        parametro_lote = loteAntes;
        valida_qtde_peca = validaPecasAntes;
        validaPesoMinimoMaximo = validaPesoAntes;
        Label22->setText(numeroAntes);
        Label16->setText(descricaoAntes);
    }
    // 5.
    if (confirmado) {
        db::Query valida;
        valida.setSql(entry_sql::Q_ValidaLote);
        // A null lot parameter is sent as 0.
        valida.setParam(QStringLiteral("id_parametro_lote"), parametro_lote.isNull() ? QVariant(qint64(0)) : parametro_lote);
        valida.setParam(QStringLiteral("usuario"), UsuarioAtual());
        valida.open();
        // An empty result refuses the lot for this user with a message; nothing else changes.
        if (!valida.isEmpty()) {
            // A typed number is validated again. An empty entry keeps the lot the dialog already
            // wrote into the station.
            if (!numeroDigitado.isEmpty()) {
                Label22->setText(numeroDigitado);
                ValidaLote();
                if (Edit2->isEnabled())
                    focusControl(Edit2);
            }
            // A definitive lot is written for the order's item, which needs both an order and a
            // product code; without them only a message is shown. A non-definitive lot sets the
            // user-chosen lot flag instead.
            if (definitivo) {
                if (ordemAtual() != 0 && !codigo_produto_new.isEmpty()) {
                    db::Query grava;
                    grava.setSql(entry_sql::GravaLoteItem);
                    grava.setParam(QStringLiteral("id_parametro_lote"), parametro_lote);
                    grava.setParam(QStringLiteral("id_tabela_pcp"), ordemAtual());
                    grava.setParam(QStringLiteral("codigo_produto"), codigo_produto_new.toLongLong());
                    grava.execSql();
                } else {
                    mensagemEstacao(lotCannotBeDefinitiveMessage(), 15);
                }
            } else {
                gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
            }
        } else {
            mensagemEstacao(lotNotAllowedMessage(), 21);
        }
    }
    // 6.
    if (!m_login || m_login->arquivoBalanca().isEmpty())
        pesagemAtiva = true;
    // 7.
    if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        B_Lote->setText(QStringLiteral("<F9>&Voltar Lote"));
        BuscaLote();
    }
}

// --- the slaughter-lot panel -------------------------------------------------------------------

void TF_ImpressaoEtiquetas::ConfiguraPainelLote()
{
    const bool carregado = produtoCarregado();
    // Without a loaded product, the label's slaughter lot is a null QVariant.
    const QVariant loteEtiqueta = carregado ? Q_DetalhesProduto.field(QStringLiteral("lote_abate_etiqueta")) : QVariant();
    // The test-lot lookup is passed as a callable, not as a value.
    const bool quer = slaughterLotPanelWanted(carregado, loteEtiqueta, linha(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO")),
                                              [this] {
                                                  return loteAbateTesteira(QStringLiteral("Data_Base"),
                                                                           Q_DetalhesProduto.field(QStringLiteral("id_ordem_venda")));
                                              });
    pnlLoteAbate->setVisible(quer);
    pnlResumoLote->setVisible(quer);
    // With the panel shown, the pieces field is read-only and is filled with the sum of the lot
    // rows. Without it, the field is editable only when the line asks for piece counts, the
    // product does not require internal labels, and no abort is pending.
    if (quer) {
        AdrockSpinEdit1->setEnabled(false);
        pintaCampo(AdrockSpinEdit1, false);
    } else {
        const bool exige = carregado && Q_DetalhesProduto.field(QStringLiteral("exige_etiqueta_interna")).toInt() == 1;
        const bool escreve = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1 && !exige && !AbortaProcesso;
        AdrockSpinEdit1->setEnabled(escreve);
        pintaCampo(AdrockSpinEdit1, escreve);
    }
}

void TF_ImpressaoEtiquetas::ReiniciaLotesAbate(qint64 idTabelaPcp)
{
    // Does nothing while the panel is hidden within this window.
    if (!pnlLoteAbate->isVisibleTo(this))
        return;
    edtNumeroLote->setEnabled(true);
    edtQtdPecasLote->setEnabled(true);
    lotesAbateOrdem.clear();
    if (idTabelaPcp != 0)
        lotesAbateOrdem = orderSlaughterLots(QStringLiteral("Data_Base"), idTabelaPcp, 0);
    // An index of -1 means there is no current row.
    Q_LoteAbate.clear();
    loteAbateAtual = -1;
    loteAbateNovo = false;
    mostraListaLoteAbate();
    // The list closed: the pieces field becomes 0.
    const QSignalBlocker block(AdrockSpinEdit1);
    AdrockSpinEdit1->setValue(0);
}

void TF_ImpressaoEtiquetas::mostraListaLoteAbate()
{
    // The grid is rebuilt from the list on each call. QTableWidget::setItem takes each new item
    // and deletes the one it replaces.
    DBCtrlGrid3->setRowCount(int(Q_LoteAbate.size()));
    for (int row = 0; row < Q_LoteAbate.size(); ++row) {
        DBCtrlGrid3->setItem(row, 0, new QTableWidgetItem(Q_LoteAbate[row].numero_lote));
        DBCtrlGrid3->setItem(row, 1, new QTableWidgetItem(Q_LoteAbate[row].quantidade_peca));
    }
    if (loteAbateAtual >= 0)
        DBCtrlGrid3->selectRow(loteAbateAtual);
    const QSignalBlocker b1(edtNumeroLote);
    const QSignalBlocker b2(edtQtdPecasLote);
    // The edit fields show the current row, with signals blocked so that filling them runs no edit
    // handlers. With no current row they show empty text and 0.
    if (loteAbateAtual >= 0 && loteAbateAtual < Q_LoteAbate.size()) {
        edtNumeroLote->setText(Q_LoteAbate[loteAbateAtual].numero_lote);
        edtQtdPecasLote->setValue(Q_LoteAbate[loteAbateAtual].quantidade_peca.toInt());
    } else {
        edtNumeroLote->clear();
        edtQtdPecasLote->setValue(0);
    }
}

// Pieces that are not a number count as 0 when converted.
int TF_ImpressaoEtiquetas::SomaPecasLotes() const
{
    QVector<int> pecas;
    for (const LinhaLoteAbate &l : Q_LoteAbate)
        pecas << l.quantidade_peca.toInt();
    return sumOfPieces(pecas);
}

void TF_ImpressaoEtiquetas::moveLoteAbate(int row)
{
    if (row < 0 || row >= Q_LoteAbate.size())
        return;
    loteAbateAtual = row;
    loteAbateNovo = false;
    // Remembers the row's pieces before any edit, so storing the row can correct the total by the
    // difference.
    qtdePecaLoteOld = Q_LoteAbate[row].quantidade_peca.toInt();
    mostraListaLoteAbate();
}

void TF_ImpressaoEtiquetas::insereLinhaLoteAbate()
{
    // The new empty row becomes the current one. loteAbateNovo marks it as unsaved, so Up or Down
    // can cancel it.
    Q_LoteAbate.append(LinhaLoteAbate{});
    loteAbateAtual = int(Q_LoteAbate.size()) - 1;
    loteAbateNovo = true;
    mostraListaLoteAbate();
    // Focus moves only when the field is visible, its window is active, and Edit2 does not have
    // focus.
    if (edtNumeroLote->isVisible() && edtNumeroLote->window()->isActiveWindow() && QApplication::focusWidget() != Edit2)
        focusControl(edtNumeroLote);
    edtNumeroLote->selectAll();
}

void TF_ImpressaoEtiquetas::apagaLinhaLoteAbate()
{
    // With no current row, nothing is deleted.
    if (loteAbateAtual < 0 || loteAbateAtual >= Q_LoteAbate.size())
        return;
    Q_LoteAbate.remove(loteAbateAtual);
    // Deleting the last row selects the new last row. For example, deleting index 2 of 3 rows
    // leaves index 1 current, and deleting the only row leaves -1.
    if (loteAbateAtual >= Q_LoteAbate.size())
        loteAbateAtual = int(Q_LoteAbate.size()) - 1;
    loteAbateNovo = false;
    mostraListaLoteAbate();
    const QSignalBlocker block(AdrockSpinEdit1);
    // The pieces field becomes the sum of the remaining rows.
    AdrockSpinEdit1->setValue(SomaPecasLotes());
}

bool TF_ImpressaoEtiquetas::gravaLinhaLoteAbate()
{
    // With no current row, empty fields return true and store nothing. Otherwise a new row is
    // created with 0 as its previous pieces.
    if (loteAbateAtual < 0 || loteAbateAtual >= Q_LoteAbate.size()) {
        // Typing into the fields of an empty list starts a row.
        if (edtNumeroLote->text().trimmed().isEmpty() && edtQtdPecasLote->value() == 0)
            return true;
        Q_LoteAbate.append(LinhaLoteAbate{});
        loteAbateAtual = int(Q_LoteAbate.size()) - 1;
        loteAbateNovo = true;
        qtdePecaLoteOld = 0;
    }
    LinhaLoteAbate linhaLote;
    linhaLote.numero_lote = edtNumeroLote->text().trimmed();
    linhaLote.quantidade_peca = edtQtdPecasLote->text().trimmed();
    // Q_LoteAbateBeforePost: a row with both fields is checked against the order's lots.
    if (!linhaLote.numero_lote.isEmpty() && !linhaLote.quantidade_peca.isEmpty()) {
        // The row is checked against lotesAbateOrdem. On failure the row is not stored, and focus
        // goes to the number field if the lot is not in the order, or to the pieces field
        // otherwise.
        const SlaughterLotRowCheck check = checkSlaughterLotRow(linhaLote.numero_lote, linhaLote.quantidade_peca, lotesAbateOrdem);
        if (check.outcome != SlaughterLotRowCheck::Ok) {
            MostraMensagemPadrao(check.message, 15, false);
            focusControl(check.outcome == SlaughterLotRowCheck::LotNotInOrder ? static_cast<QWidget *>(edtNumeroLote)
                                                                              : static_cast<QWidget *>(edtQtdPecasLote));
            return false;
        }
        // The lot ID is set only when both fields are filled.
        linhaLote.id_lote_abate = check.idLoteAbate;
    }
    const int pecas = linhaLote.quantidade_peca.toInt();
    {
        const QSignalBlocker block(AdrockSpinEdit1);
        // This adjusted total is in the field while Atualiza_Tara runs. Afterwards the field is
        // reset to the plain sum of the rows.
        AdrockSpinEdit1->setValue(piecesAfterRowStored(AdrockSpinEdit1->value(), pecas, qtdePecaLoteOld, !loteAbateNovo));
    }
    qtdePecaLoteOld = pecas;
    Q_LoteAbate[loteAbateAtual] = linhaLote;
    loteAbateNovo = false;
    guard(this, [this] { Atualiza_Tara(); });
    // Q_LoteAbateAfterPost: the pieces field is the sum of the rows.
    {
        const QSignalBlocker block(AdrockSpinEdit1);
        AdrockSpinEdit1->setValue(SomaPecasLotes());
    }
    mostraListaLoteAbate();
    return true;
}

void TF_ImpressaoEtiquetas::PreencheLotesAnteriores()
{
    // A current row with an empty number is deleted first. Earlier lots are loaded only into an
    // empty list and only when a product code is known.
    guard(this, [this] {
        if (loteAbateAtual >= 0 && loteAbateAtual < Q_LoteAbate.size() && edtNumeroLote->text().trimmed().isEmpty())
            apagaLinhaLoteAbate();
        if (!Q_LoteAbate.isEmpty() || codigo_produto_new.isEmpty())
            return;
        db::Query q;
        q.setSql(entry_sql::Q_UltimoLoteInformado);
        q.setParam(QStringLiteral("codigo_produto"), codigo_produto_new.toLongLong());
        q.setParam(QStringLiteral("id_tabela_pcp"), ordemAtual());
        q.open();
        // Each earlier lot is appended as a new row and stored through gravaLinhaLoteAbate. A row
        // that fails its check is removed again, so only rows that pass remain.
        for (q.first(); !q.eof(); q.next()) {
            Q_LoteAbate.append(LinhaLoteAbate{});
            loteAbateAtual = int(Q_LoteAbate.size()) - 1;
            loteAbateNovo = true;
            qtdePecaLoteOld = 0;
            mostraListaLoteAbate();
            const QSignalBlocker b1(edtNumeroLote);
            const QSignalBlocker b2(edtQtdPecasLote);
            edtNumeroLote->setText(q.field(QStringLiteral("sequencia")).toString());
            edtQtdPecasLote->setValue(q.field(QStringLiteral("quantidade_peca")).toInt());
            if (!gravaLinhaLoteAbate()) {
                Q_LoteAbate.removeLast();
                loteAbateAtual = int(Q_LoteAbate.size()) - 1;
                mostraListaLoteAbate();
            }
        }
    });
}

void TF_ImpressaoEtiquetas::GroupBox3Enter()
{
    // Entering again while the group is already active and confirmation is enabled does nothing,
    // so earlier lots are not loaded twice.
    if (b_confirmaLote->isEnabled() && pnlLoteAbate->property("grupoAtivo").toBool())
        return;
    pnlLoteAbate->setProperty("grupoAtivo", true);
    PreencheLotesAnteriores();
    // The weights panel and weighing stay off until b_confirmaLoteClick turns them back on.
    HabilitaControles(PnlPesos, false);
    pesagemAtiva = false;
    b_confirmaLote->setEnabled(true);
    BitBtn3->setEnabled(false);
}

void TF_ImpressaoEtiquetas::b_confirmaLoteClick()
{
    // With no rows and no number typed, there is nothing to confirm.
    if (Q_LoteAbate.isEmpty() && edtNumeroLote->text().trimmed().isEmpty()) {
        MostraMensagemPadrao(confirmEmptyLotsMessage(), 15, false);
        return;
    }
    // The row being edited is stored before confirming; if its check fails, Abort is called.
    if (!gravaLinhaLoteAbate())
        Abort();
    {
        const QSignalBlocker block(AdrockSpinEdit1);
        AdrockSpinEdit1->setValue(SomaPecasLotes());
    }
    HabilitaControles(PnlPesos, true);
    pesagemAtiva = true;
    BitBtn3->setFocus();
    b_confirmaLote->setEnabled(false);
    pnlLoteAbate->setProperty("grupoAtivo", false);
}

bool TF_ImpressaoEtiquetas::DBCtrlGrid3KeyDown(QKeyEvent *e)
{
    const bool noNumero = edtNumeroLote->hasFocus();
    // Also true when focus is on a widget inside the spin box, such as its inner line edit.
    const bool nasPecas = edtQtdPecasLote->hasFocus() || edtQtdPecasLote->isAncestorOf(QApplication::focusWidget());
    switch (e->key()) {
    case Qt::Key_F2:
        btnProdutoClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the number field moves to the pieces field. Enter on the pieces field returns
        // to the number field and, when both fields are filled, stores the row and appends a new
        // one.
        if (noNumero) {
            focusControl(edtQtdPecasLote);
        } else {
            const bool ambos = !edtNumeroLote->text().trimmed().isEmpty() && edtQtdPecasLote->value() > 0;
            focusControl(edtNumeroLote);
            if (ambos && gravaLinhaLoteAbate())
                insereLinhaLoteAbate();
        }
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete deletes the current row. A plain Delete returns false and is left to the
        // focused field.
        if (e->modifiers() & Qt::ControlModifier) {
            if (!Q_LoteAbate.isEmpty())
                apagaLinhaLoteAbate();
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (nasPecas) {
            focusControl(edtNumeroLote);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (noNumero) {
            focusControl(edtQtdPecasLote);
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Before moving, a row with pieces is stored, and if it fails the cursor stays put. A new
        // row without pieces is cancelled; otherwise the fields are redrawn. Down from the last
        // row appends a new row.
        if (edtQtdPecasLote->value() > 0) {
            if (!gravaLinhaLoteAbate())
                return true;
        } else if (loteAbateNovo) {
            // Cancel the row being appended.
            apagaLinhaLoteAbate();
        } else {
            mostraListaLoteAbate();
        }
        if (e->key() == Qt::Key_Up) {
            if (loteAbateAtual > 0)
                moveLoteAbate(loteAbateAtual - 1);
        } else if (loteAbateAtual + 1 < Q_LoteAbate.size()) {
            moveLoteAbate(loteAbateAtual + 1);
        } else {
            insereLinhaLoteAbate();
        }
        return true;
    }
    default:
        return false;
    }
}

// The slaughter lots of the box for the label request: rows without pieces are deleted from
// the list first, as the print confirmation asks.
QList<labels::TLoteAbate> TF_ImpressaoEtiquetas::lotesAbateDaCaixa()
{
    QVector<LinhaLoteAbate> mantidas;
    QList<labels::TLoteAbate> lotes;
    for (const LinhaLoteAbate &linha : std::as_const(Q_LoteAbate)) {
        bool ok = false;
        // A row is kept only with integer pieces other than 0 and a positive lot ID. For example,
        // "12" with ID 7 is kept, while "" or "0" is dropped.
        const int pecas = linha.quantidade_peca.trimmed().toInt(&ok);
        if (!ok || pecas == 0 || linha.id_lote_abate <= 0)
            continue;
        mantidas.append(linha);
        lotes.append(labels::TLoteAbate{linha.id_lote_abate, pecas});
    }
    // The list is rewritten only when a row was dropped, with the current index clamped. For
    // example, current row 4 with 3 rows kept becomes 2.
    if (mantidas.size() != Q_LoteAbate.size()) {
        Q_LoteAbate = mantidas;
        loteAbateAtual = Q_LoteAbate.isEmpty() ? -1 : qMin(loteAbateAtual, int(Q_LoteAbate.size()) - 1);
    }
    return lotes;
}

} // namespace station
