// Pallets: the pallet panel, opening, closing, reopening and labelling the pallets of the order
// item. The statements and server steps are in rules/pallet_rules; opening, closing
// and reopening are serialised per item on the server, so terminals sharing an item's pallet
// never hold two open pallets of it and a closed pallet gets its label from one terminal.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/u_vorda.h"
#include "forms/guard.h"
#include "labels/label_job.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

const QString kSemLayoutPallet = QStringLiteral(
    "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se Inativo!");
const QString kPalletVazio = QStringLiteral(
    "Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");

// Builds the warning shown when a closed pallet's label did not start. The id is inserted as a
// plain decimal, so pallet 42 gives "A etiqueta do Pallet 42 não foi impressa! ...".
QString etiquetaNaoImpressa(qint64 idPallet)
{
    return QStringLiteral("A etiqueta do Pallet ") + QString::number(idPallet)
           + QStringLiteral(" não foi impressa! Para imprimi-la, use o botão \"Etq. Pallet\".");
}

// Reads a field as a number and maps a null or invalid variant to 0. Flag checks such as "== 1"
// therefore treat a missing column or an SQL NULL as off.
double valor(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// Creates a label with the given object name, parented to the panel. Bold labels use 11 points and
// plain ones 9, so values and the pallet id stand out from titles and units.
QLabel *rotulo(const char *name, const QString &text, QWidget *parent, bool negrito)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(negrito ? 11 : 9);
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

} // namespace

// --- the panel -------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::criaPainelPallet()
{
    // The panel is only extended when its layout is a vertical box. Otherwise nothing is built and
    // lb_Pallet and the quantity labels stay unassigned, while later methods write to them
    // unconditionally.
    auto *layout = qobject_cast<QVBoxLayout *>(PnlPallet->layout());
    if (!layout)
        return;
    // lblPallet is moved out of the vertical layout into a header row, so the pallet id can sit on
    // the same line and be pushed to the right edge by its stretch.
    layout->removeWidget(lblPallet);
    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(lblPallet);
    lb_Pallet = rotulo("lb_Pallet", QStringLiteral("0"), PnlPallet, true);
    lb_Pallet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cabecalho->addWidget(lb_Pallet, 1);
    layout->insertLayout(0, cabecalho);

    auto *grade = new QGridLayout;
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(4);
    grade->setVerticalSpacing(0);
    // Each row pairs a title with a value label and a unit label. The member pointers let one loop
    // create the widgets and store them in the window's fields.
    struct Linha {
        const char *titulo;
        const char *valor;
        const char *unidade;
        QLabel **v;
        QLabel **u;
    };
    const Linha linhas[] = {
        {"Programado", "lb_Programado", "lb_UndProgramado", &lb_Programado, &lb_UndProgramado},
        {"Produzido", "lb_Produzido", "lb_UndProduzido", &lb_Produzido, &lb_UndProduzido},
        {"Saldo", "lb_Saldo", "lb_UndSaldo", &lb_Saldo, &lb_UndSaldo},
    };
    int row = 0;
    for (const Linha &l : linhas) {
        // Titles get an empty object name because nothing looks them up later.
        grade->addWidget(rotulo("", QString::fromUtf8(l.titulo), PnlPallet, false), row, 0);
        *l.v = rotulo(l.valor, QStringLiteral("0"), PnlPallet, true);
        (*l.v)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->addWidget(*l.v, row, 1);
        *l.u = rotulo(l.unidade, QStringLiteral("Cx"), PnlPallet, false);
        grade->addWidget(*l.u, row, 2);
        ++row;
    }
    // Only the value column stretches, so titles and units keep their natural width.
    grade->setColumnStretch(1, 1);
    layout->insertLayout(1, grade);

    btnEtqPallet->setToolTip(QStringLiteral("Segunda via etiqueta pallet"));
    // Q_BuscaPallet is prepared because abreBuscaPallet reopens it with new parameters on every
    // refresh. Q_LayoutPallet only gets its SQL here and is opened when a layout lookup is needed.
    Q_BuscaPallet.setSql(pallet_sql::Q_BuscaPallet);
    Q_BuscaPallet.setPrepared(true);
    Q_LayoutPallet.setSql(pallet_sql::Q_LayoutPallet);
}

// Returns a column of the current order item row. It returns an invalid QVariant when the order
// query is closed, empty or past its end, or when it lacks the column, and callers turn that into
// 0 or an empty string.
QVariant TF_ImpressaoEtiquetas::itemPallet(const QString &column) const
{
    if (!Q_OrdemProducao.isActive() || Q_OrdemProducao.isEmpty() || Q_OrdemProducao.eof()
        || !Q_OrdemProducao.hasField(column))
        return QVariant();
    return Q_OrdemProducao.field(column);
}

// --- loading an order ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterOpen()
{
    // With no order rows the panel is hidden and the pallet id is cleared.
    if (!Q_OrdemProducao.isActive() || Q_OrdemProducao.isEmpty()) {
        habilitarPallet(0);
        nId_Pallet = 0;
        return;
    }
    // The pallet settings are read from the first item row. The cursor position is saved and
    // restored, so the record the user was on stays current.
    const int atual = Q_OrdemProducao.recNo();
    Q_OrdemProducao.first();
    AtivaPalletOrdem();
    Q_OrdemProducao.setRecNo(atual);
}

// The order uses pallets only when its flag is exactly 1. An item layout id above zero is accepted
// directly; otherwise the company's homogeneous layout from Q_LayoutPallet must pass
// layoutPalletDisponivel.
void TF_ImpressaoEtiquetas::AtivaPalletOrdem()
{
    if (valor(itemPallet(QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) != 1) {
        habilitarPallet(0);
        nId_Pallet = 0;
        return;
    }
    const QVariant layoutItem = itemPallet(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"));
    if (valor(layoutItem) <= 0) {
        Q_LayoutPallet.close();
        Q_LayoutPallet.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_LayoutPallet.open();
        // An empty result gives invalid variants for both the layout and the active flag, and
        // layoutPalletDisponivel decides on those.
        const QVariant layout = Q_LayoutPallet.isEmpty() ? QVariant() : Q_LayoutPallet.field(QStringLiteral("LAYOUT_PALLET_HOMOGENEO"));
        const QVariant ativo = Q_LayoutPallet.isEmpty() ? QVariant() : Q_LayoutPallet.field(QStringLiteral("ATIVO_HOMOGENEO"));
        // With no usable layout, pallets are switched off, the buttons are disabled and the
        // operator is told before Abort is called.
        if (!layoutPalletDisponivel(layoutItem, layout, ativo)) {
            habilitarPallet(0);
            nId_Pallet = 0;
            MostraMensagemPadrao(kSemLayoutPallet, 15, false);
            Habilita_Desabilita_Botoes(0);
            Abort();
        }
    }
    habilitarPallet(1);
}

// --- the pallet panel ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::habilitarPallet(int ativa)
{
    // Any value other than 1 disables pallets. The state is reset to a default EstadoPallet, the
    // search is closed and the panel is hidden, so later checks of palletAtivo and
    // palletAtual.aberto see no pallet.
    if (ativa != 1) {
        palletAtivo = false;
        palletAtual = EstadoPallet();
        Q_BuscaPallet.close();
        PnlPallet->hide();
        return;
    }
    // 1.
    palletAtivo = true;
    PnlPallet->show();
    // One unit text is shown in all three rows, and the programmed quantity is formatted with it.
    const QString unidade = itemPallet(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString();
    for (QLabel *l : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo})
        l->setText(unidade);
    lb_Programado->setText(formataQuantidadePallet(valor(itemPallet(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET"))), unidade));
    // 2.
    const bool porProcesso = pnlProcesso->isVisible();
    const QVariant almoxarifado = almoxarifadoPallet(
        porProcesso, m_login ? m_login->processo(QStringLiteral("CODIGO_ALMOXARIFADO")) : QVariant(),
        linha(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO")), itemPallet(QStringLiteral("CODIGO_ALMOXARIFADO")));
    // 3.
    nId_PalletAnterior = 0;
    abreBuscaPallet();
    const qint64 idItem = itemPallet(QStringLiteral("ID_ITEM_TABELA_PCP")).toLongLong();
    if (palletAtual.aberto) {
        // 4. (the after-open step has taken the pallet and its previous one)
        if (palletAtual.produzido == 0 && palletAtual.idAnterior > 0 && Estorno
            && palletAtual.programado > palletAtual.produzidoAnterior) {
            // A reversal left the current pallet empty: the previous one, short of its quantity,
            // is filled again (the empty one is discarded, so the item keeps one open pallet).
            const qint64 anterior = palletAtual.idAnterior;
            // Example: pallet 51 is empty after a reversal, and its previous pallet 50 has 80
            // produced of 100 programmed. Pallet 50 is reopened in place of 51, nId_Pallet becomes
            // 50, and the search reloads it.
            reabrePallet(Q_BuscaPallet.connectionName(), palletAtual.idPallet, anterior, nomeTerminal);
            nId_Pallet = anterior;
            abreBuscaPallet();
            nId_PalletAnterior = 0;
            // The button is hidden because the previous pallet is now the open one; only its
            // caption is updated.
            b_reabrirpallet->hide();
            b_reabrirpallet->setText(legendaReabrir(anterior));
        }
    } else {
        // 5.
        // A product entered in the product field; the pallet takes the code found for it.
        const QString entrada = Edit2->text().trimmed();
        // A non-blank codigo_produto_new takes precedence over the field text. The field text
        // still decides whether a pallet is created.
        const QString produto = !codigo_produto_new.trimmed().isEmpty() ? codigo_produto_new.trimmed() : entrada;
        // A pallet is created only for a non-empty entry other than "0" and a positive item id.
        // Otherwise the panel shows pallet 0, produced 0 and a balance equal to the programmed
        // quantity.
        if (!entrada.isEmpty() && entrada != QLatin1String("0") && idItem > 0) {
            // CriaPallet returns the new id, and the search is then rerun so palletAtual and the
            // labels come from the server row.
            nId_Pallet = CriaPallet(produto, almoxarifado, idItem);
            lb_Produzido->setText(QStringLiteral("0"));
            lb_Saldo->setText(lb_Programado->text());
            abreBuscaPallet();
        } else {
            nId_Pallet = 0;
            nId_PalletAnterior = 0;
            b_reabrirpallet->hide();
            lb_Produzido->setText(QStringLiteral("0"));
            lb_Saldo->setText(lb_Programado->text());
        }
    }
    // 6.
    lb_Pallet->setText(QString::number(nId_Pallet));
}

// Reloads the open pallet for the current item and this terminal, then runs the after-open step
// directly. Every refresh therefore updates palletAtual, the labels and the reopen button, and may
// close a full pallet.
void TF_ImpressaoEtiquetas::abreBuscaPallet()
{
    Q_BuscaPallet.close();
    Q_BuscaPallet.setParam(QStringLiteral("id_item_tabela_pcp"), itemPallet(QStringLiteral("ID_ITEM_TABELA_PCP")).toLongLong());
    Q_BuscaPallet.setParam(QStringLiteral("nome_terminal"), nomeTerminal);
    Q_BuscaPallet.open();
    Q_BuscaPalletAfterOpen();
}

void TF_ImpressaoEtiquetas::Q_BuscaPalletAfterOpen()
{
    // When no pallet is open, the method returns early. nId_Pallet and the labels keep their
    // previous values, and callers such as habilitarPallet and AtualizaPallet act on the not-open
    // state.
    palletAtual = lePallet(Q_BuscaPallet);
    if (!palletAtual.aberto)
        return;
    nId_Pallet = palletAtual.idPallet;
    lb_Pallet->setText(QString::number(nId_Pallet));
    // 1.
    const QString unidade = itemPallet(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString();
    lb_Produzido->setText(formataQuantidadePallet(palletAtual.produzido, unidade));
    lb_Saldo->setText(formataQuantidadePallet(palletAtual.saldo, unidade));
    // 2.
    if (palletAtual.idAnterior == 0 || palletAtual.produzido != 0) {
        nId_PalletAnterior = 0;
        b_reabrirpallet->hide();
    } else {
        nId_PalletAnterior = palletAtual.idAnterior;
        b_reabrirpallet->setText(legendaReabrir(nId_PalletAnterior));
        b_reabrirpallet->show();
    }
    // 3. A full pallet is closed, labelled and replaced (an empty pallet is never full).
    if (palletAtual.cheio())
        encerraPallet(palletAtual.idPallet);
}

// The label is printed only if closing succeeded. The panel is rebuilt in either case, so the
// display follows the server state even after a failed close.
void TF_ImpressaoEtiquetas::encerraPallet(qint64 idPallet)
{
    if (ConcluirPallet(idPallet))
        ImprimeEtiquetaPallet(idPallet);
    habilitarPallet(1);
}

// --- the server steps --------------------------------------------------------------------------

qint64 TF_ImpressaoEtiquetas::CriaPallet(const QVariant &codigoProduto, const QVariant &almoxarifado, qint64 idItem)
{
    // Gathers the new pallet's item, terminal, product, warehouse and automatic disassembly
    // setting. abrePallet is called on the search query's connection.
    NovoPallet p;
    p.idItem = idItem;
    p.terminal = nomeTerminal;
    p.codigoProduto = codigoProduto;
    p.almoxarifado = almoxarifado;
    p.desmontarAutomatico = parametros.desmontarPalletLerEtqExp;
    return abrePallet(Q_BuscaPallet.connectionName(), p);
}

bool TF_ImpressaoEtiquetas::ConcluirPallet(qint64 idPallet)
{
    // palletConcluido is cleared first, so a failed close leaves no pallet queued for the later
    // print step.
    palletConcluido = 0;
    // When automatic addressing is 1, the item's warehouse address is sent; otherwise an invalid
    // QVariant is passed.
    const QVariant endereco = valor(itemPallet(QStringLiteral("ENDERECAR_AUTOMATICAMENTE"))) == 1
                                  ? itemPallet(QStringLiteral("ID_ENDERECO_ALMOXARIFADO"))
                                  : QVariant();
    if (!concluiPallet(Q_BuscaPallet.connectionName(), idPallet, endereco))
        return false;
    palletConcluido = idPallet;
    return true;
}

bool TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(qint64 idPallet)
{
    // Ids of zero or less return false without recording the pallet or showing a message.
    if (idPallet <= 0)
        return false;
    bool iniciada = false;
    try {
        // 1.-2.
        if (!Q_LayoutPallet.isActive()) {
            Q_LayoutPallet.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
            Q_LayoutPallet.open();
        }
        // layoutPallet picks between the item's layout and the company's homogeneous one. The
        // result is the layout id whose active flag is then checked.
        const double layout = layoutPallet(itemPallet(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")),
                                           Q_LayoutPallet.isEmpty() ? QVariant()
                                                                    : Q_LayoutPallet.field(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")));
        // 3.
        db::Query arquivos;
        arquivos.setSql(pallet_sql::Q_Arquivos);
        arquivos.setParam(QStringLiteral("id_layout_exp"), layout);
        arquivos.open();
        // A missing layout row, or ATIVO of 0 or null, shows an error. iniciada stays false, so
        // the pallet is recorded as unlabelled below.
        if (arquivos.isEmpty() || valor(arquivos.field(QStringLiteral("ATIVO"))) == 0) {
            showError(QStringLiteral("O Layout (") + QString::number(qint64(layout))
                      + QStringLiteral(") encontra-se inativo! Por favor, verifique! "));
        } else {
            // 4.
            labels::TEtiqueta e = etiquetaPallet(idPallet, layout,
                                                 m_login ? m_login->portaImpressora() : QString(),
                                                 valor(linha(QStringLiteral("ID_LINHA_PRODUCAO"))), empresaLinha());
            // iniciada is set only after CriarEtq returns without throwing.
            labels::TGeraEtiquetaTesteira::CriarEtq(e, false);
            iniciada = true;
        }
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // Other exceptions are reported, while a SilentAbort is swallowed. Either way iniciada
        // stays false and the unlabelled path follows.
        reportError(this, e);
    }
    if (iniciada) {
        // Only the remembered pallet is cleared, so reprinting a different pallet keeps a pending
        // one.
        if (palletSemEtiqueta == idPallet)
            palletSemEtiqueta = 0;
        return true;
    }
    // The pallet stays closed: the operator learns that its label is still due and how to print it.
    palletSemEtiqueta = idPallet;
    MostraMensagemPadrao(etiquetaNaoImpressa(idPallet), 15, true);
    return false;
}

// --- the label issue's steps (label_issue.cpp) ---------------------------------------------------

bool TF_ImpressaoEtiquetas::palletCheio()
{
    // Returns false when pallets are off.
    if (!palletAtivo)
        return false;
    // A shared pallet may have been filled by another terminal since this one looked.
    if (valor(itemPallet(QStringLiteral("PALLET_DISTINTO"))) != 1)
        abreBuscaPallet();
    // When PALLET_DISTINTO is 1 the cached palletAtual is used without a refresh.
    return palletAtual.cheio();
}

void TF_ImpressaoEtiquetas::ConcluirPallet()
{
    // Closes the current pallet for the label issue flow and leaves its id in palletConcluido for
    // the later print step; on failure palletConcluido stays 0.
    if (!ConcluirPallet(nId_Pallet))
        palletConcluido = 0;
}

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet()
{
    // Prints only a pallet closed by the preceding ConcluirPallet and then clears it, so a second
    // call prints nothing.
    if (palletConcluido > 0)
        ImprimeEtiquetaPallet(palletConcluido);
    palletConcluido = 0;
}

bool TF_ImpressaoEtiquetas::AtualizaPallet()
{
    // Returns false when pallets are off. Otherwise it refreshes and returns true, even if the
    // refresh closed a full pallet.
    if (!palletAtivo)
        return false;
    abreBuscaPallet();
    // The open pallet was closed elsewhere and none is open: the next one is opened now.
    if (!palletAtual.aberto)
        habilitarPallet(1);
    return true;
}

// --- commands ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::b_palletClick()
{
    // The handler does nothing unless the button is both visible and enabled.
    if (!b_pallet->isVisible() || !b_pallet->isEnabled())
        return;
    // 1.
    if (!palletAtual.aberto || palletAtual.produzido <= 0) {
        MostraMensagemPadrao(kPalletVazio, 15, false);
        return;
    }
    // 2.
    if (!askYesNo(QStringLiteral("Deseja encerrar o Pallet: ") + lb_Pallet->text()
                  + QStringLiteral(" e emitir a etiqueta do mesmo?")))
        return;
    // 3.
    encerraPallet(palletAtual.idPallet);
}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick()
{
    // A positive previous id is required; Q_BuscaPalletAfterOpen sets one only while the current
    // pallet is empty.
    if (!b_reabrirpallet->isVisible() || !b_reabrirpallet->isEnabled() || nId_PalletAnterior <= 0)
        return;
    // 1.
    if (!askYesNo(QStringLiteral("Deseja reabrir o Pallet: ") + QString::number(nId_PalletAnterior)
                  + QStringLiteral(" ?")))
        return;
    // 2.
    reabrePallet(Q_BuscaPallet.connectionName(), nId_Pallet, nId_PalletAnterior, nomeTerminal);
    // 3.
    lb_Pallet->setText(QString::number(nId_PalletAnterior));
    // The search afterwards reloads palletAtual, the labels and the button state from the server.
    nId_Pallet = nId_PalletAnterior;
    abreBuscaPallet();
}

void TF_ImpressaoEtiquetas::btnEtqPalletClick()
{
    // A pallet closed here whose label did not start, else the last closed pallet: its label again.
    const qint64 pallet = palletSemEtiqueta > 0 ? palletSemEtiqueta : palletAtual.idAnterior;
    if (!palletAtivo || pallet <= 0)
        return;
    if (!askYesNo(QStringLiteral("Deseja imprimir a etiqueta do Pallet: ") + QString::number(pallet) + QStringLiteral(" ?")))
        return;
    ImprimeEtiquetaPallet(pallet);
}

} // namespace station
