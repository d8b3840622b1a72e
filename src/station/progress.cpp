// Production progress and balance: the last boxes of this terminal with their slaughter lots,
// the items to produce with their progress bars, the balance window and the closing of an
// order item whose quantity is reached. The statements are in rules/progress_rules.

#include "station/station_window.h"

#include "core/prompts.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "dialogs/production_balance_dialog.h"
#include "forms/guard.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// A click anywhere on an item row (its bar, texts or panel) chooses the row.
class CliqueLinha : public QObject {
public:
    // Parented to the row, so it is destroyed along with the row's panel. It filters the row and
    // only the children that exist when it is built, so it must be created after the bar and
    // labels are added to the panel, as mostraGradeProdutos does.
    CliqueLinha(QWidget *row, std::function<void()> handler) : QObject(row), m_handler(std::move(handler))
    {
        row->installEventFilter(this);
        for (QWidget *w : row->findChildren<QWidget *>())
            w->installEventFilter(this);
    }

protected:
    // Any mouse-button release on a filtered widget calls the handler. The event is never
    // consumed, so the bar and labels still get it as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

// The style sheet depends only on the chunk colour from corProgresso. Equal percentages therefore
// give identical strings, which lets mostraGradeProdutos skip reapplying an unchanged sheet.
QString estiloBarra(double percentual)
{
    const CorRgb c = corProgresso(percentual);
    return QStringLiteral("QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
                          "QProgressBar::chunk { background-color: rgb(%1, %2, %3); }")
        .arg(c.r)
        .arg(c.g)
        .arg(c.b);
}

} // namespace

// --- setup ---------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::criaControlesProgresso()
{
    // Creates the pallet panel first, then prepares the three queries.
    criaPainelPallet();
    Q_Resumo.setSql(progress_sql::Q_Resumo);
    Q_Resumo.setPrepared(true);
    Q_ResumoLote.setSql(progress_sql::Q_ResumoLote);
    Q_ResumoLote.setPrepared(true);
    // Starts with description ordering. atualizarGridProdutosProcessos replaces this SQL on every
    // reload with the ordering chosen in cmbClassificar.
    Q_SaldoProducao.setSql(sqlSaldoProducao(TOrdemProdutosProcesso::DESCRICAO));
    Q_SaldoProducao.setPrepared(true);

    DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a change of row moves Q_Resumo's cursor and reloads the lot grid; moving between cells
    // of the same row does nothing. A row of -1 leaves the cursor alone but still reloads the
    // lots. mostraResumo and ResumoNovaCaixa block this signal while rebuilding, so they call
    // abreResumoLote themselves.
    connect(DBCtrlGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous)
                    guard(this, [&] {
                        if (row >= 0 && row < Q_Resumo.recordCount())
                            Q_Resumo.setRecNo(row);
                        abreResumoLote();
                    });
            });
    grdResumoLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")});

    ctrlProdutos->setColumnCount(1);
    ctrlProdutos->horizontalHeader()->hide();
    ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctrlProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ctrlProdutos, &QTableWidget::cellClicked, this,
            [this](int row, int) { guard(this, [&] { ctrlProdutosClick(row); }); });
    // activated fires on every user choice, including re-picking the current entry, so each pick
    // triggers a reload.
    connect(cmbItens, qOverload<int>(&QComboBox::activated), this, guarded(this, [this] { cmbItensCloseUp(); }));
    connect(cmbClassificar, qOverload<int>(&QComboBox::activated), this,
            guarded(this, [this] { cmbClassificarCloseUp(); }));

    // Created once and parented to the window. The fonte callback reads Q_DetalhesProduto when it
    // is called, not when it is set up. It yields null values when the query is closed or empty,
    // or when a field is absent.
    F_ImpressaoEtiquetaSaldoProducao = new TF_ImpressaoEtiquetaSaldoProducao(this);
    F_ImpressaoEtiquetaSaldoProducao->fonte = [this] {
        TF_ImpressaoEtiquetaSaldoProducao::Fonte f;
        if (Q_DetalhesProduto.isActive() && !Q_DetalhesProduto.isEmpty()) {
            f.idTabelaPcp = Q_DetalhesProduto.hasField(QStringLiteral("ID_TABELA_PCP"))
                                ? Q_DetalhesProduto.field(QStringLiteral("ID_TABELA_PCP"))
                                : QVariant();
            f.sequencialProduto = Q_DetalhesProduto.hasField(QStringLiteral("SEQUENCIAL_PRODUTO"))
                                      ? Q_DetalhesProduto.field(QStringLiteral("SEQUENCIAL_PRODUTO"))
                                      : QVariant();
        }
        return f;
    };
}

// Prefers the current order. Otherwise it falls back to vIdTabelaPcP, clamped to zero. For
// example, ordemAtual() = 0 with vIdTabelaPcP = -1 gives 0, while ordemAtual() = 15 gives 15
// whatever vIdTabelaPcP holds.
qint64 TF_ImpressaoEtiquetas::ordemResumo() const
{
    const qint64 ordem = ordemAtual();
    return ordem > 0 ? ordem : std::max<qint64>(vIdTabelaPcP, 0);
}

// --- the last boxes ------------------------------------------------------------------------------

// While a label job runs, it reloads the summary after each of its labels: the rows shown
// meanwhile stay (the label issue puts its new box at the top).
void TF_ImpressaoEtiquetas::BuscaResumoProducao()
{
    // Returns without reloading while a label job is still running.
    if (!processoEtiquetaTerminado())
        return;
    BuscaResumoProducao(QString(), ordemResumo());
}

// The label job's refresh after every label.
void TF_ImpressaoEtiquetas::AtualizaResumo()
{
    BuscaResumoProducao(QString(), ordemResumo());
}

// Reopens Q_Resumo with exactly the parameters resumo() builds, so this reload and refrescoResumo
// always agree. It then redraws the grid and the lots.
void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString &NomeUser, qint64 vIdOp)
{
    (void)NomeUser;   // the terminal is the station's
    Q_Resumo.close();
    for (const auto &p : resumo(vIdOp).params)
        Q_Resumo.setParam(p.first, p.second);
    Q_Resumo.open();
    mostraResumo();
}

labels::Refresco TF_ImpressaoEtiquetas::resumo(qint64 vIdOp) const
{
    // The process filter follows the visibility of the process panel. With the panel hidden, both
    // filtra_processo and id_processo are sent as 0.
    const bool porProcesso = pnlProcesso->isVisible();
    labels::Refresco r;
    r.sql = progress_sql::Q_Resumo;
    r.params = {{QStringLiteral("id_tabela_pcp"), vIdOp},
                {QStringLiteral("nome_terminal"), nomeTerminal},
                {QStringLiteral("filtra_processo"), porProcesso ? 1 : 0},
                {QStringLiteral("id_processo"), porProcesso ? processoAtual().toLongLong() : 0}};
    return r;
}

// Null ids become 0, and the process id is converted to an integer. Equal inputs therefore give
// equal Refresco values, which AtualizaSaldoProducaoLido compares. The timeout travels with the
// request.
labels::Refresco TF_ImpressaoEtiquetas::saldoProducao(const QString &vNomeTerminal, TOrdemProdutosProcesso ordenacao,
                                                      int filtraMinhaEstacao, const QVariant &idProcessoProducao,
                                                      const QVariant &idTabelaPcp) const
{
    labels::Refresco r;
    r.sql = sqlSaldoProducao(ordenacao);
    r.params = {{QStringLiteral("id_tabela_pcp"), idTabelaPcp.isNull() ? QVariant(0) : idTabelaPcp},
                {QStringLiteral("id_processo"),
                 idProcessoProducao.isNull() ? QVariant(0) : QVariant(idProcessoProducao.toLongLong())},
                {QStringLiteral("filtro_minha_estacao"), filtraMinhaEstacao},
                {QStringLiteral("nome_computador"), vNomeTerminal}};
    r.tempoLimiteMs = kTempoLimiteAtualizacaoMs;
    return r;
}

// Adds the just-issued box to the summary without a query. It does nothing when Q_Resumo is
// closed. The duplicate check looks only at the first row.
void TF_ImpressaoEtiquetas::ResumoNovaCaixa(const QString &numeroCaixa, double peso)
{
    if (!Q_Resumo.isActive())
        return;
    db::Result &r = Q_Resumo.result();
    // Already there when the job recorded it before this.
    if (r.rowCount() > 0 && r.value(0, QStringLiteral("NUMERO_CAIXA")).toString() == numeroCaixa)
        return;
    // Only box, weight, time and product are filled in. Every other column stays null, so
    // ID_LOTE_ENTRADA is null and abreResumoLote clears the lot grid for this row. Columns the
    // result lacks (index -1) are skipped.
    QVector<QVariant> linha(r.columnCount());
    const int caixa = r.columnIndex(QStringLiteral("NUMERO_CAIXA"));
    const int colPeso = r.columnIndex(QStringLiteral("PESO"));
    const int hora = r.columnIndex(QStringLiteral("HORA"));
    const int produto = r.columnIndex(QStringLiteral("CODIGO_PRODUTO"));
    if (caixa >= 0)
        linha[caixa] = numeroCaixa;
    if (colPeso >= 0)
        linha[colPeso] = peso;
    if (hora >= 0)
        linha[hora] = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    if (produto >= 0)
        linha[produto] = codigo_produto_new;
    // The grid shows the rows it showed, one lower: their texts move down a row (the current
    // row stays the first) and only the new row is formatted.
    const bool mostrado = DBCtrlGrid1->rowCount() == r.rowCount();
    r.insertRow(0, linha);
    // Keeps at most kLinhasResumo rows. When the result already held that many, the insert adds
    // one and this drops the oldest, so the count is unchanged.
    while (r.rowCount() > kLinhasResumo)
        r.removeRow(r.rowCount() - 1);
    // Puts the cursor on the new box, matching the current cell set below.
    Q_Resumo.first();
    if (!mostrado) {
        mostraResumo();
        return;
    }
    {
        const QSignalBlocker block(DBCtrlGrid1);
        const int n = r.rowCount();
        DBCtrlGrid1->setRowCount(n);
        // Walks from the bottom up so each row copies the row above before that row is itself
        // overwritten. Row 0 is then rewritten from the result. When the grid grew by one, its new
        // last row has no items and receives clones.
        for (int row = n - 1; row > 0; --row)
            for (int c = 0; c < DBCtrlGrid1->columnCount(); ++c) {
                const QTableWidgetItem *acima = DBCtrlGrid1->item(row - 1, c);
                QTableWidgetItem *item = DBCtrlGrid1->item(row, c);
                if (!acima) {
                    // A missing item above means the cell below must become empty too. takeItem
                    // hands back ownership, so the item is deleted here.
                    delete DBCtrlGrid1->takeItem(row, c);
                } else if (item) {
                    item->setText(acima->text());
                } else {
                    DBCtrlGrid1->setItem(row, c, acima->clone());
                }
            }
        mostraLinhaResumo(0);
        // Runs while signals are blocked, so the currentCellChanged handler does not run.
        DBCtrlGrid1->setCurrentCell(0, 0);
    }
    abreResumoLote();
}

// Writes the four summary columns in fixed order. The weight is formatted with three decimals and
// right-aligned. Columns absent from the result come out as empty text.
void TF_ImpressaoEtiquetas::mostraLinhaResumo(int row)
{
    const db::Result &r = Q_Resumo.result();
    const QStringList textos{r.value(row, QStringLiteral("NUMERO_CAIXA")).toString(),
                             txt::formatFloat(QStringLiteral("###,###,###,##0.000"), r.value(row, QStringLiteral("PESO")).toDouble()),
                             r.value(row, QStringLiteral("HORA")).toString(),
                             r.value(row, QStringLiteral("CODIGO_PRODUTO")).toString()};
    for (int c = 0; c < textos.size(); ++c) {
        auto *item = new QTableWidgetItem(textos.at(c));
        if (c == 1)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBCtrlGrid1->setItem(row, c, item);
    }
}

void TF_ImpressaoEtiquetas::mostraResumo()
{
    // A closed query shows as an empty grid.
    const int n = Q_Resumo.isActive() ? Q_Resumo.recordCount() : 0;
    {
        // Signals are blocked so the rebuild does not fire the row handler once per row. The
        // cursor and the lot grid are set explicitly afterwards.
        const QSignalBlocker block(DBCtrlGrid1);
        DBCtrlGrid1->setRowCount(n);
        for (int row = 0; row < n; ++row)
            mostraLinhaResumo(row);
        if (n > 0)
            DBCtrlGrid1->setCurrentCell(0, 0);
    }
    if (n > 0)
        Q_Resumo.first();
    // Runs even with no rows, so the lot grid is cleared.
    abreResumoLote();
}

void TF_ImpressaoEtiquetas::abreResumoLote()
{
    // Nothing is reloaded while the lot panel is hidden, so its grid keeps the last lots it
    // showed.
    if (!pnlResumoLote->isVisible())
        return;
    // Reads the lot of the box under Q_Resumo's cursor. A closed or empty query, or a cursor past
    // the end, gives null.
    const QVariant caixa = Q_Resumo.isActive() && !Q_Resumo.isEmpty() && !Q_Resumo.eof()
                               ? Q_Resumo.field(QStringLiteral("ID_LOTE_ENTRADA"))
                               : QVariant();
    grdResumoLote->setRowCount(0);
    if (caixa.isNull()) {
        // a box put at the top by the label issue has no id until the next reload
        Q_ResumoLote.close();
        return;
    }
    Q_ResumoLote.close();
    Q_ResumoLote.setParam(QStringLiteral("id_lote_entrada"), caixa.toLongLong());
    Q_ResumoLote.open();
    grdResumoLote->setRowCount(Q_ResumoLote.recordCount());
    for (int row = 0; row < Q_ResumoLote.recordCount(); ++row) {
        grdResumoLote->setItem(row, 0, new QTableWidgetItem(Q_ResumoLote.result().value(row, QStringLiteral("SEQUENCIA")).toString()));
        grdResumoLote->setItem(row, 1,
                               new QTableWidgetItem(Q_ResumoLote.result().value(row, QStringLiteral("QUANTIDADE_PECA")).toString()));
    }
}

// --- the items to produce --------------------------------------------------------------------

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos()
{
    // cmbItens index 1 means "my station only". Any other index sends 0.
    atualizarGridProdutosProcessos(nomeTerminal, ordenacaoDoIndice(cmbClassificar->currentIndex()),
                                   cmbItens->currentIndex() == 1 ? 1 : 0,
                                   processoAtual(), ordemResumo());
}

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos(const QString &vNomeTerminal, TOrdemProdutosProcesso ordenacao,
                                                           int filtraMinhaEstacao, const QVariant &idProcessoProducao,
                                                           const QVariant &idTabelaPcp, const db::Result *lido)
{
    // 1.
    QString produto;
    // Remembers the product under the cursor by its code, so the same product can be reselected
    // after the reload.
    if (Q_SaldoProducao.isActive() && !Q_SaldoProducao.isEmpty() && !Q_SaldoProducao.eof())
        produto = Q_SaldoProducao.field(QStringLiteral("CODIGO_PRODUTO")).toString();
    // 2.-6. Painting resumes however the reload ends.
    ctrlProdutos->setUpdatesEnabled(false);
    QString erro;
    try {
        const labels::Refresco grade =
            saldoProducao(vNomeTerminal, ordenacao, filtraMinhaEstacao, idProcessoProducao, idTabelaPcp);
        Q_SaldoProducao.close();
        Q_SaldoProducao.setSql(grade.sql);
        for (const auto &p : grade.params)
            Q_SaldoProducao.setParam(p.first, p.second);
        // Rows already read elsewhere are used as they are. Otherwise the open runs under a
        // timeout that lasts only for the scope of the limite object.
        if (lido) {
            Q_SaldoProducao.openWith(*lido);
        } else {
            TempoLimiteConsulta limite(Q_SaldoProducao.connection(), kTempoLimiteAtualizacaoMs);
            Q_SaldoProducao.open();
        }
        // Selects the first row with the remembered code. If that code is gone, the cursor stays
        // wherever open leaves it.
        if (!produto.isEmpty()) {
            for (int row = 0; row < Q_SaldoProducao.recordCount(); ++row)
                if (Q_SaldoProducao.result().value(row, QStringLiteral("CODIGO_PRODUTO")).toString() == produto) {
                    Q_SaldoProducao.setRecNo(row);
                    break;
                }
        }
        // An empty result is closed, so mostraGradeProdutos shows zero rows and resets the process
        // bar.
        if (Q_SaldoProducao.isEmpty())
            Q_SaldoProducao.close();
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        erro = errorText(e);
    }
    mostraGradeProdutos();
    ctrlProdutos->setUpdatesEnabled(true);
    // A failing reload is told once; the station goes on weighing.
    if (falhaNova(falhaGradeProdutos, erro))
        showError(QStringLiteral("Não foi possível atualizar os itens a produzir: ") + erro);
}

// Rebuilds one panel per result row as the cell widget: a coloured bar, the description, and the
// code with its box count. Shrinking the row count drops the extra rows.
void TF_ImpressaoEtiquetas::mostraGradeProdutos()
{
    const int n = Q_SaldoProducao.isActive() ? Q_SaldoProducao.recordCount() : 0;
    const QSignalBlocker block(ctrlProdutos);
    // The process bar is painted once it is set, not at once as its value changes (the grid's
    // painting is held by the caller while it reloads).
    const bool barraPintava = pbProgressoProcesso->updatesEnabled();
    pbProgressoProcesso->setUpdatesEnabled(false);
    const auto pintaBarra = qScopeGuard([&] { pbProgressoProcesso->setUpdatesEnabled(barraPintava); });
    ctrlProdutos->setRowCount(n);
    const db::Result &r = Q_SaldoProducao.result();
    for (int row = 0; row < n; ++row) {
        const double percentual = r.value(row, QStringLiteral("PERCENTUAL_PRODUZIDO")).toDouble();
        auto *painel = new QFrame;
        painel->setObjectName(QStringLiteral("pnlProduto"));
        auto *l = new QVBoxLayout(painel);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(0);
        auto *barra = new QProgressBar(painel);
        barra->setObjectName(QStringLiteral("pbProduto"));
        barra->setRange(0, 100);
        barra->setValue(posicaoProgresso(percentual));
        barra->setFormat(r.value(row, QStringLiteral("DESCRICAO_PERCENTUAL")).toString());
        barra->setTextVisible(true);
        barra->setAlignment(Qt::AlignCenter);
        barra->setMaximumHeight(16);
        barra->setStyleSheet(estiloBarra(percentual));
        // Stores the percentage on the bar itself, next to the displayed value from
        // posicaoProgresso.
        barra->setProperty("percentual", percentual);
        l->addWidget(barra);
        auto *descricao = new QLabel(r.value(row, QStringLiteral("DESCRICAO")).toString(), painel);
        descricao->setObjectName(QStringLiteral("lblDescricao"));
        l->addWidget(descricao);
        auto *codigo = new QLabel(QStringLiteral("Cód. ") + r.value(row, QStringLiteral("CODIGO_PRODUTO")).toString()
                                      + QStringLiteral("   ") + r.value(row, QStringLiteral("CAIXAS")).toString()
                                      + QStringLiteral(" CX"),
                                  painel);
        codigo->setObjectName(QStringLiteral("lblCodigo"));
        l->addWidget(codigo);
        // Captures the row index of this rebuild. It stays valid until the next rebuild replaces
        // the panels.
        new CliqueLinha(painel, [this, row] { guard(this, [&] { ctrlProdutosClick(row); }); });
        ctrlProdutos->setCellWidget(row, 0, painel);
    }
    if (n > 0) {
        // The selected row is the cursor clamped into range. For example, recNo 7 with 5 rows
        // selects row 4, and -1 selects row 0.
        const int atual = std::clamp(Q_SaldoProducao.recNo(), 0, n - 1);
        ctrlProdutos->selectRow(atual);
        const double percentual = r.value(atual, QStringLiteral("PERCENTUAL_PRODUZIDO")).toDouble();
        pbProgressoProcesso->setValue(posicaoProgresso(percentual));
        pbProgressoProcesso->setFormat(r.value(atual, QStringLiteral("DESCRICAO_PERCENTUAL")).toString());
        // A style sheet is applied (and the bar polished again) only when it changes.
        const QString estilo = estiloBarra(percentual);
        if (pbProgressoProcesso->styleSheet() != estilo)
            pbProgressoProcesso->setStyleSheet(estilo);
    } else {
        // With no rows the bar is zeroed and its text cleared. Its last style sheet is kept.
        pbProgressoProcesso->setValue(0);
        pbProgressoProcesso->setFormat(QString());
    }
}

void TF_ImpressaoEtiquetas::ctrlProdutosClick(int row)
{
    // Clicks are ignored while Edit2 is disabled, while the query is closed, or for rows outside
    // the current result.
    if (!Edit2->isEnabled() || !Q_SaldoProducao.isActive() || row < 0 || row >= Q_SaldoProducao.recordCount())
        return;
    Q_SaldoProducao.setRecNo(row);
    ctrlProdutos->selectRow(row);
    // Hands the chosen product's code on to tomaCodigoProduto.
    tomaCodigoProduto(Q_SaldoProducao.field(QStringLiteral("CODIGO_PRODUTO")).toString());
}

void TF_ImpressaoEtiquetas::cmbItensCloseUp()
{
    // The item list only exists with the process panel visible, so combo choices are ignored
    // otherwise.
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
}

void TF_ImpressaoEtiquetas::cmbClassificarCloseUp()
{
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
}

// The label job's refresh after every box: the grid again, on the row the operator chose.
void TF_ImpressaoEtiquetas::AtualizaSaldoProducao()
{
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
}

labels::Refresco TF_ImpressaoEtiquetas::refrescoResumo() const
{
    // Built exactly as the live reload would build it. AtualizaResumoLido relies on this to decide
    // whether rows read elsewhere still fit.
    return resumo(ordemResumo());   // as AtualizaResumo reads it
}

labels::Refresco TF_ImpressaoEtiquetas::refrescoSaldoProducao() const
{
    // An empty request while the process panel is hidden.
    if (!pnlProcesso->isVisible())
        return {};
    // As atualizarGridProdutosProcessos() reads it.
    return saldoProducao(nomeTerminal, ordenacaoDoIndice(cmbClassificar->currentIndex()), cmbItens->currentIndex() == 1 ? 1 : 0,
                         processoAtual(), ordemResumo());
}

void TF_ImpressaoEtiquetas::AtualizaResumoLido(const labels::Refresco &r, const std::optional<db::Result> &linhas)
{
    // Rows read elsewhere are used only when they exist, the request is not empty, and it equals
    // what the window would read now. Otherwise the summary is queried again.
    if (!linhas || r.vazio() || !(r == refrescoResumo())) {
        AtualizaResumo();
        return;
    }
    Q_Resumo.close();
    for (const auto &p : r.params)
        Q_Resumo.setParam(p.first, p.second);
    Q_Resumo.openWith(*linhas);
    mostraResumo();
}

void TF_ImpressaoEtiquetas::AtualizaSaldoProducaoLido(const labels::Refresco &r, const std::optional<db::Result> &linhas)
{
    // With the panel hidden, the rows are dropped and nothing reloads.
    if (!pnlProcesso->isVisible())
        return;
    if (!linhas || r.vazio() || !(r == refrescoSaldoProducao())) {
        atualizarGridProdutosProcessos();
        return;
    }
    // Same arguments as the plain reload, plus the rows already read, so the query is opened from
    // them instead of the database.
    atualizarGridProdutosProcessos(nomeTerminal, ordenacaoDoIndice(cmbClassificar->currentIndex()),
                                   cmbItens->currentIndex() == 1 ? 1 : 0, processoAtual(), ordemResumo(), &*linhas);
}

// --- the balance window ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick()
{
    // Needs an enabled button, a product code, open product details and the window to exist. An
    // already visible window is left as it is.
    if (!B_SaldoProducao->isEnabled() || Edit2->text().trimmed().isEmpty() || !Q_DetalhesProduto.isActive()
        || !F_ImpressaoEtiquetaSaldoProducao)
        return;
    if (!F_ImpressaoEtiquetaSaldoProducao->isVisible())
        F_ImpressaoEtiquetaSaldoProducao->show();
}

// --- closing an item ---------------------------------------------------------------------------

std::optional<db::HeldLookups::Action> TF_ImpressaoEtiquetas::verificacaoQuantidadeProduzida()
{
    // Without a product code there is nothing to check.
    const QString codigo = Edit2->text().trimmed();
    if (codigo.isEmpty())
        return std::nullopt;
    // Null when the details are closed, empty or lack the field.
    auto detalhe = [this](const QString &c) {
        return Q_DetalhesProduto.isActive() && !Q_DetalhesProduto.isEmpty() && Q_DetalhesProduto.hasField(c)
                   ? Q_DetalhesProduto.field(c)
                   : QVariant();
    };
    // 1.-3. One statement: the item is closed when its quantity is not above what it produced,
    // then the order is offered to the server's closing.
    qint64 produto = 0;
    // A code that is not an integer is sent as product 0.
    if (!txt::tryStrToInt(codigo, produto))
        produto = 0;
    const QVariant item = detalhe(QStringLiteral("ID_ITEM_TABELA_PCP"));
    db::HeldLookups::Action a;
    a.value = progress_sql::VerificaQuantidadeProduzida;
    // A missing item id stays null. A missing unit type becomes an empty string. The order is the
    // one ordemResumo picks.
    a.params = {{QStringLiteral("id_item_tabela_pcp"), item.isNull() ? QVariant() : QVariant(item.toLongLong())},
                {QStringLiteral("codigo_produto"), produto},
                {QStringLiteral("tipo_unidade_medida"), detalhe(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString()},
                {QStringLiteral("id_tabela_pcp"), ordemResumo()}};
    return a;
}

void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida()
{
    // Nothing runs when no action is built.
    const std::optional<db::HeldLookups::Action> a = verificacaoQuantidadeProduzida();
    if (!a)
        return;
    // Runs the action on its own prepared query, leaving the window's queries and their cursors
    // untouched. Errors from open go to the caller.
    db::Query q;
    q.setSql(a->value);
    q.setPrepared(true);
    for (const auto &p : a->params)
        q.setParam(p.first, p.second);
    q.open();
}

} // namespace station
