// Product entry, tares and weight: the product field and its keys, the product search, the
// checks on the product, the piece count, the tare with its components, the container and
// rods, the standard weight and the bar-code-only timer.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/u_vorda.h"
#include "dialogs/tare_dialog.h"
#include "forms/control_events.h"
#include "forms/num_edit.h"
#include "forms/search_dialog.h"
#include "station/entry_prompts.h"
#include "station/key_filter.h"
#include "rules/entry_queries.h"
#include "rules/label_issue.h"
#include "rules/order_choice.h"
#include "rules/product_checks.h"
#include "rules/weight_range.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace station {

namespace {

// Formats a weight in kg with three decimals, e.g. 1.5 becomes "1.500".
QString peso(double kg)
{
    return QString::number(kg, 'f', 3);
}

// Changes only the size on a copy of the widget's font, so its family and style are kept.
void setPoints(QWidget *w, int points)
{
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

// Shows an entry message as its window asks.
void mostraMensagem(const EntryMessage &m)
{
    // The final false is passed to every standard message here, as in every refusal of the
    // pre-label reader.
    if (m.window == EntryMessage::StandardMessage)
        MostraMensagemPadrao(m.text, m.fontSize, false);
    else
        mensagemEstacao(m.text, m.fontSize);
}

// The weight range of the box taken up, shown beside the print date.
void mostraFaixaPeso(QWidget *painel, double minimo, double maximo)
{
    // The label is found by the object name given in criaControlesEntrada; with no such label
    // nothing is shown. Example: 1.2 and 2.5 give "Faixa (kg)" over "1.200 a 2.500".
    if (auto *l = painel->findChild<QLabel *>(QStringLiteral("lblFaixaPeso")))
        l->setText(QStringLiteral("Faixa (kg)\n%1 a %2").arg(peso(minimo), peso(maximo)));
}

bool enter(const QKeyEvent *e)
{
    // Accepts both the main Return key and the keypad Enter key.
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// --- controls --------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::criaControlesEntrada()
{
    // The industrial container and its rods, under the tares.
    pnlTaraRecipienteIndustrial = new QFrame(GroupBox2);
    pnlTaraRecipienteIndustrial->setObjectName(QStringLiteral("pnlTaraRecipienteIndustrial"));
    auto *h = new QHBoxLayout(pnlTaraRecipienteIndustrial);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Recipiente"), pnlTaraRecipienteIndustrial));
    cmbRecipienteIndustrial = new QComboBox(pnlTaraRecipienteIndustrial);
    cmbRecipienteIndustrial->setObjectName(QStringLiteral("cmbRecipienteIndustrial"));
    h->addWidget(cmbRecipienteIndustrial, 1);
    h->addWidget(new QLabel(QStringLiteral("Varas"), pnlTaraRecipienteIndustrial));
    edtVaras = new QSpinBox(pnlTaraRecipienteIndustrial);
    edtVaras->setObjectName(QStringLiteral("edtVaras"));
    edtVaras->setRange(0, 999);
    h->addWidget(edtVaras);
    // The panel goes on a new row under the last one, across four columns; when GroupBox2 has no
    // grid layout it is not placed in any layout.
    if (auto *grid = qobject_cast<QGridLayout *>(GroupBox2->layout()))
        grid->addWidget(pnlTaraRecipienteIndustrial, grid->rowCount(), 0, 1, 4);
    // Hidden, with its button off, until ConfiguraTaraRecipiente finds a product that uses an
    // industrial container.
    pnlTaraRecipienteIndustrial->hide();
    B_Tara->setEnabled(false);

    // The weight range of the box, beside the print date.
    auto *faixa = new QLabel(Panel5);
    // mostraFaixaPeso looks the label up by this name.
    faixa->setObjectName(QStringLiteral("lblFaixaPeso"));
    faixa->setGeometry(390, 24, 132, 48);

    // The slaughter-lot list of the box.
    DBCtrlGrid3 = new QTableWidget(pnlLoteAbate);
    DBCtrlGrid3->setObjectName(QStringLiteral("DBCtrlGrid3"));
    DBCtrlGrid3->setColumnCount(2);
    DBCtrlGrid3->setHorizontalHeaderLabels({QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
    DBCtrlGrid3->verticalHeader()->hide();
    // Read-only and never focused, so key input stays in the lot fields below it.
    DBCtrlGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid3->setFocusPolicy(Qt::NoFocus);
    DBCtrlGrid3->setMaximumHeight(90);
    if (pnlLoteAbate->layout())
        pnlLoteAbate->layout()->addWidget(DBCtrlGrid3);

    // Although it repeats every 200 ms, each of its handlers stops it, so it works as a one-shot
    // window: a code that gets no Enter within 200 ms of its first change is cleared by
    // TimerLeitorUSBTimer on bar-code-only lines.
    TimerLeitorUSB = new QTimer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(200);
    TimerLeitorUSB->setSingleShot(false);

    Q_DetalhesProduto.setSql(entry_sql::Q_DetalhesProduto);
    Q_Tara.setSql(entry_sql::Q_Tara);
    Q_RecipienteIndustrial.setSql(entry_sql::Q_RecipienteIndustrial);
    Q_ParametroLote.setSql(entry_sql::ParametroLoteDoNumero);
    Q_OrdemProducao.setSql(entry_sql::Q_OrdemProducao);
    // Run again for every product and every box: planned once per session.
    for (db::Query *q : {&Q_DetalhesProduto, &Q_Tara, &Q_ParametroLote, &Q_OrdemProducao})
        q->setPrepared(true);

    // Wiring.
    onEnter(Edit2, [this] { Edit2Enter(); });
    onExit(Edit2, [this] { Edit2Exit(); });
    // Every change of the product field, typed or put in by a reader, the search, an order label
    // or the order search, runs the change rules; a typed change also times the bar-code read.
    connect(Edit2, &QLineEdit::textChanged, this, guarded(this, [this] { Edit2Change(); }));
    // The first handler sees key-down and the second key-press; Edit2KeyDown returns true only
    // when it dealt with Enter itself.
    new KeyFilter(Edit2, [this](QKeyEvent *e) { return Edit2KeyDown(e); },
                  [this](QKeyEvent *e) { return Edit2KeyPress(e); });
    connect(TimerLeitorUSB, &QTimer::timeout, this, guarded(this, [this] { TimerLeitorUSBTimer(); }));
    onEnter(AdrockSpinEdit1, [this] { AdrockSpinEdit1Enter(); });
    onExit(AdrockSpinEdit1, [this] { AdrockSpinEdit1Exit(); });
    // The change rules run only while the spin box has focus, so a count set by code (a proposal,
    // a pre-label, a reset) does not switch weighing off.
    connect(AdrockSpinEdit1, &QSpinBox::valueChanged, this, [this] {
        if (AdrockSpinEdit1->hasFocus())
            guard(this, [this] { AdrockSpinEdit1Change(); });
    });
    // Enter in the piece count returns focus to the product field; the key is kept in
    // teclaPressionada as in the product field.
    new KeyFilter(AdrockSpinEdit1, [this](QKeyEvent *e) {
        teclaPressionada = quint16(e->key());
        if (enter(e)) {
            focusControl(Edit2);
            return true;
        }
        return false;
    });
    // Both the standard-weight box and the variable standard-weight box run the same handler,
    // which reads only CheckBox5.
    connect(CheckBox5, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox5Click(); }));
    connect(cbPesoPadraoVariavel, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox5Click(); }));
    // CheckBox2 shares CheckBox1Click, which reads only CheckBox1, so a click on CheckBox2 sets
    // replicar from CheckBox1's state.
    connect(CheckBox1, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox1Click(); }));
    onEnter(ndtPesoPadrao, [this] { ndtPesoPadraoEnter(); });
    onExit(ndtPesoPadrao, [this] { ndtPesoPadraoExit(); });
    // Enter applies the standard weight without leaving the field.
    new KeyFilter(ndtPesoPadrao, [this](QKeyEvent *e) {
        if (enter(e)) {
            ndtPesoPadraoExit();
            return true;
        }
        return false;
    });
    // Entering or leaving the rods field recomputes the container tare.
    onEnter(edtVaras, [this] { CalculaTaraRecipiente(); });
    onExit(edtVaras, [this] { CalculaTaraRecipiente(); });
    // Enter moves on to the container when it can be chosen; otherwise the tare is recomputed in
    // place.
    new KeyFilter(edtVaras, [this](QKeyEvent *e) {
        teclaPressionada = quint16(e->key());
        if (enter(e)) {
            if (cmbRecipienteIndustrial->isVisible() && cmbRecipienteIndustrial->isEnabled())
                focusControl(cmbRecipienteIndustrial);
            else
                CalculaTaraRecipiente();
            return true;
        }
        return false;
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so code that picks a
    // container recomputes the tare itself.
    connect(cmbRecipienteIndustrial, qOverload<int>(&QComboBox::activated), this,
            guarded(this, [this] { CalculaTaraRecipiente(); }));
    onEnter(DBLookupComboBox2, [this] { DBLookupComboBox2Enter(); });
    onEnter(cmbProcessoDetalhe, [this] { cmbProcessoDetalheEnter(); });
    onEnter(cmbPrioridadeOP, [this] { cmbPrioridadeOPEnter(); });
    // A choice in the order-priority list runs the click rules and then the close-up rules, in
    // that order.
    connect(cmbPrioridadeOP, qOverload<int>(&QComboBox::activated), this, guarded(this, [this] {
                cmbPrioridadeOPClick();
                cmbPrioridadeOPCloseUp();
            }));
    onExit(edtEtiqueta, [this] { edtEtiquetaExit(); });
    new KeyFilter(edtEtiqueta, [this](QKeyEvent *e) {
        if (enter(e)) {
            edtEtiquetaKeyPress(e);
            return true;
        }
        return false;
    });
    onEnter(edtNumeroLote, [this] { GroupBox3Enter(); });
    onEnter(edtQtdPecasLote, [this] { GroupBox3Enter(); });
    // Both lot fields share the lot grid's key handler.
    for (QWidget *w : std::initializer_list<QWidget *>{edtNumeroLote, edtQtdPecasLote})
        new KeyFilter(w, [this](QKeyEvent *e) { return DBCtrlGrid3KeyDown(e); });
}

// --- the product field ---------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::produtoCarregado() const
{
    // Details count as loaded only when the query is open and has a row; every field read below
    // checks this first.
    return Q_DetalhesProduto.isActive() && !Q_DetalhesProduto.isEmpty();
}

// Clearing codigo_produto_old makes the next exit treat any code as a change; -1 clears the chosen
// order.
void TF_ImpressaoEtiquetas::reiniciaEntrada(bool limpaOrdem)
{
    Label22->clear();
    Label16->clear();
    if (Edit2->isEnabled())
        focusControl(Edit2);
    codigo_produto_old.clear();
    if (limpaOrdem)
        selecionaOrdem(-1);
}

void TF_ImpressaoEtiquetas::btnProdutoClick()
{
    if (Edit2->isEnabled() && Edit2->isVisible() && !Edit2->hasFocus())
        focusControl(Edit2);
}

void TF_ImpressaoEtiquetas::Edit2Enter()
{
    // Each entry into the field starts a fresh read: the collected EAN-13 and QR-code state are
    // dropped.
    coletorTeclas.clearEan13();
    coletorTeclas.clearQrCodeUse();
    codigoEAN13Lido.clear();
    v_utilizaQRCODE = false;
    const QString texto = Edit2->text().trimmed();
    // The code as it stood on entry, e.g. " 123 " is kept as "123" and an empty field as "0"; step
    // 3 and the piece proposal compare against it.
    codigo_produto_old = texto.isEmpty() ? QStringLiteral("0") : texto;
    codigo_produto_old_pecas = codigo_produto_old;
    // On lines other than "T", the order list is searched again for the product already loaded.
    if (produtoCarregado() && !Q_DetalhesProduto.field(QStringLiteral("codigo_produto")).isNull()
        && letraLinha() != QLatin1String("T"))
        LocalizaOrdemProducao(Q_DetalhesProduto.field(QStringLiteral("codigo_produto")).toString());
}

void TF_ImpressaoEtiquetas::Edit2Change()
{
    // A change made by the rules themselves does not run them again.
    if (emEdit2Change)
        return;
    // The struct's destructor resets the flag on every way out of the method, an exception
    // included, so one failure cannot block the rules for good.
    emEdit2Change = true;
    const struct Fim {
        bool &flag;
        ~Fim() { flag = false; }
    } fim{emEdit2Change};
    // Any change of product leaves weighing off until the entry is complete again.
    pesagemAtiva = false;
    cbDataFixa->setChecked(false);
    // When a product may only change with the scale at zero, confirming is turned off and a new
    // weighing is no longer pending.
    if (parametroPeriferico.trocarProdBalancaZerada == 1) {
        BitBtn3->setEnabled(false);
        setLampada(LedConfirma, false);
        Nova_Pesagem = false;
    }
    // A scale reading buffered for the earlier product must not be taken for the new one.
    if (portaBalancaAberta())
        LimpaBufferBalanca();
    // The read window runs from the first change of a code: later changes never extend it, so
    // a complete read must arrive within it (a running timer is left as it is).
    if (ProdutoSomenteCodigoBarras() && !TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();
}

// A product code the station sets itself (an order label, a reader frame, the search, a
// pre-label, the items grid): the code is taken up, and the read window its change opened is
// closed, so that a bar-code-only line does not clear it as an unfinished typed code.
void TF_ImpressaoEtiquetas::tomaCodigoProduto(const QString &codigo)
{
    // setText fires the change rules, which may start the read window; the exit rules run and the
    // window is then closed.
    Edit2->setText(codigo);
    Edit2Exit();
    TimerLeitorUSB->stop();
}

bool TF_ImpressaoEtiquetas::Edit2KeyDown(QKeyEvent *e)
{
    teclaPressionada = quint16(e->key());
    // On a bar-code-only line Enter ends the read: the collected EAN-13 is taken and cleared
    // before the look-up, so a failed look-up leaves nothing behind.
    if (enter(e) && ProdutoSomenteCodigoBarras()) {
        TimerLeitorUSB->stop();
        const QString codigo = coletorTeclas.ean13();
        coletorTeclas.clearEan13();
        LocalizaProdutoEAN(codigo);
        return true;
    }
    return false;
}

bool TF_ImpressaoEtiquetas::Edit2KeyPress(QKeyEvent *e)
{
    // Enter is passed as '\r'; a key with no text passes a null character.
    const QChar tecla = enter(e) ? QLatin1Char('\r') : (e->text().isEmpty() ? QChar() : e->text().at(0));
    const ProductKeyCollector::Action acao = coletorTeclas.keyPress(tecla, ProdutoSomenteCodigoBarras());
    // The collector's state is copied into the window after every key, whatever the action.
    codigoEAN13Lido = coletorTeclas.ean13();
    codigoProtudoEtiquetaInterna = coletorTeclas.internalLabel();
    v_lerQRCODE = coletorTeclas.readingQrCode();
    v_utilizaQRCODE = coletorTeclas.usedQrCode();
    switch (acao) {
    // Discarded keys are swallowed; accepted ones reach the field.
    case ProductKeyCollector::Discard:
        return true;
    case ProductKeyCollector::Accept:
        return false;
    // A complete internal label was read: it is decoded, refused if invalid, refused if it belongs
    // to a product other than the first internal label already read, and otherwise its product is
    // taken up.
    case ProductKeyCollector::InternalLabelDone: {
        const InternalLabelReading etiqueta = decodeInternalLabel(coletorTeclas.internalLabel());
        coletorTeclas.clearInternalLabel();
        if (!etiqueta.ok) {
            MostraMensagemPadrao(etiqueta.message, 15, false);
            Edit2->clear();
            return true;
        }
        // 0 when no internal label has been read yet.
        const qint64 primeira = etiquetaInterna.isEmpty() ? 0 : etiquetaInterna.first().CODIGO_PRODUTO;
        const QString outra = internalLabelOfOtherProduct(etiqueta, primeira);
        if (!outra.isEmpty()) {
            MostraMensagemPadrao(outra, 20, false);
            // Putting the first product back starts the read window through the change rules, so
            // the window is closed at once.
            Edit2->setText(QString::number(primeira));
            TimerLeitorUSB->stop();
            codigoProtudoEtiquetaInterna.clear();
            return true;
        }
        // Set before the product is taken up so the exit rules see a full-length internal-label
        // code: no question about cancelling labels, and the product is taken up again.
        codigoProtudoEtiquetaInterna = etiqueta.code;
        tomaCodigoProduto(QString::number(etiqueta.codigoProduto));
        codigoProtudoEtiquetaInterna.clear();
        return true;
    }
    case ProductKeyCollector::EnterPressed:
        coletorTeclas.clearInternalLabel();
        // Enter moves on to the piece count when it can be typed; otherwise the product's exit
        // rules run here.
        if (AdrockSpinEdit1->isEnabled() && AdrockSpinEdit1->isVisible())
            focusControl(AdrockSpinEdit1);
        else
            Edit2Exit();
        return true;
    }
    return false;
}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer()
{
    // An unfinished typed code on a bar-code-only line is dropped, with the EAN memory, so the
    // next read starts from nothing.
    if (ProdutoSomenteCodigoBarras()) {
        codigo_produto_old.clear();
        codigoEAN13LidoOld.clear();
        coletorTeclas.clearEan13();
        Edit2->clear();
    }
    // Stopped after the clear: the clear's change finds the timer still running and so does not
    // start it again.
    TimerLeitorUSB->stop();
}

void TF_ImpressaoEtiquetas::LocalizaProdutoEAN(const QString &codigo)
{
    if (codigo.trimmed().isEmpty())
        return;
    // The product is looked up only for a valid EAN-13 of the line's company.
    const Ean13Reading leitura = readEan13(codigo);
    std::optional<qint64> produto;
    if (leitura.ok)
        produto = findProductByEan13(QStringLiteral("Data_Base"), empresaLinha(), leitura.code);
    if (produto) {
        // Forgetting the last EAN makes the exit rules take the product up again. Example: the
        // same EAN read twice into a filled field keeps codigoEAN13LidoOld equal to the code, so
        // the product is not taken up again; a different EAN, or an empty field, clears it and
        // forces it.
        if (Edit2->text().isEmpty())
            codigoEAN13LidoOld.clear();
        Edit2->setText(QString::number(*produto));
        if (leitura.code != codigoEAN13LidoOld)
            codigoEAN13LidoOld.clear();
        codigoEAN13Lido = leitura.code;
        Edit2Exit();
        TimerLeitorUSB->stop();
        // Remembered after the exit rules, so the next read of the same EAN counts as no change.
        codigoEAN13LidoOld = leitura.code;
    } else {
        // Not found: the field is cleared, the scale switched off, and either the not-found
        // message or the reader's own refusal shown.
        Edit2->clear();
        Desliga();
        mensagemEstacao(leitura.ok ? ean13NotFoundMessage() : leitura.message, leitura.fontSize);
        Label22->clear();
        Label16->clear();
        // The exit rules run on the now empty field so the previous product's entry state is
        // reset.
        guard(this, [this] { Edit2Exit(); });
        focusControl(Edit2);
        codigoEAN13LidoOld.clear();
    }
    codigoEAN13Lido.clear();
}

void TF_ImpressaoEtiquetas::SpeedButton1Click()
{
    // A product put in by a pre-label cannot be replaced through the search.
    if (vPreEtiquetasID.toLongLong() > 0) {
        MostraMensagemPadrao(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"), 15, false);
        return;
    }
    if (!Edit2->isEnabled())
        return;
    focusControl(Edit2);
    // The process filter applies only when the process panel is shown and there is a login;
    // otherwise 0 is passed.
    const qint64 processo = pnlProcesso->isVisible() && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toLongLong() : 0;
    db::Query controle;
    controle.setSql(QStringLiteral("SELECT /*PRG# 4902*/ COALESCE(utiliza_controle_producao, 0) AS u "
                                   "FROM vorda_pcp.parametros WHERE codigo_empresa = :codigo_empresa"));
    controle.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    controle.open();
    // No parameter row for the company counts as no production control.
    const bool usaControle = !controle.isEmpty() && controle.field(QStringLiteral("u")).toInt() == 1;
    // The shared search window is used when there is one; otherwise a private one is made and
    // deleted on return.
    TF_PesquisaGlobal5 *pesquisa = TF_PesquisaGlobal5::instance();
    std::unique_ptr<TF_PesquisaGlobal5> propria;
    if (!pesquisa) {
        propria = std::make_unique<TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const QVariant codigo = pesquisa->Open(entry_sql::PesquisaProduto(empresaLinha(), linha(QStringLiteral("ID_LINHA_PRODUCAO")).toLongLong(),
                                                                      processo, usaControle),
                                           1, 2, 3, pgWordSearch, QStringLiteral("Prioridade Produção"));
    // A cancelled or empty search changes nothing.
    if (codigo.isNull() || codigo.toString().isEmpty())
        return;
    tomaCodigoProduto(codigo.toString());
}

void TF_ImpressaoEtiquetas::Edit2Exit()
{
    const QString textoInicial = Edit2->text().trimmed();
    // 1.
    codigo_produto_new = textoInicial;
    codigo_produto_new_pecas = textoInicial;
    bool entradaCompleta = false;
    // A portioned-product code is decoded first, so that the order search runs for its product.
    PortionedReading porcionado;
    const bool codigoPorcionado = isPortionedCode(textoInicial);
    if (codigoPorcionado) {
        porcionado = decodePortioned(textoInicial);
        // A portioned label that fails to decode switches the scale off, shows the reason and
        // resets the entry with the order choice cleared before stopping.
        if (!porcionado.ok) {
            Desliga();
            mensagemEstacao(porcionado.message, porcionado.fontSize);
            reiniciaEntrada(true);
            Abort();
        }
        // From here the decoded product code is used, while textoInicial keeps the label as read.
        codigo_produto_new = QString::number(porcionado.etiqueta.codigoProduto);
    } else if (!textoInicial.isEmpty() && textoInicial != QLatin1String("0")) {
        // Anything else must be a product code (or an EAN the order search resolves).
        bool ok = false;
        // Example: "12A" or "-5" is refused; an empty field and "0" skip this and clear the
        // product in step 2.
        const qint64 n = textoInicial.toLongLong(&ok);
        if (!ok || n <= 0) {
            Desliga();
            mensagemEstacao(QStringLiteral("Produto não localizado. Verifique o código informado."), 15);
            Edit2->clear();
            reiniciaEntrada(true);
            Abort();
        }
    }
    // 2.
    if (codigo_produto_new.isEmpty() || codigo_produto_new == QLatin1String("0")) {
        // No product: description and pieces cleared, the balance button and standard-weight box
        // turned off.
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
    } else {
        // 3.
        if (codigo_produto_new != codigo_produto_old && codigoProtudoEtiquetaInterna.size() != internalLabelLength
            && !etiquetaInterna.isEmpty()) {
            if (!askYesNo(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"))) {
                codigo_produto_new = codigo_produto_old;
                // Signals are blocked so putting the old code back does not run the change rules,
                // which would switch weighing off and start the read window.
                const QSignalBlocker block(Edit2);
                Edit2->setText(codigo_produto_old);
                return;
            }
            AdrockSpinEdit1->setValue(0);
            etiquetaInterna.clear();
        }
        // 4.
        LocalizaOrdemProducao(codigo_produto_new);
        // The text is compared trimmed, as it was read at the start.
        if (Edit2->text().trimmed() != textoInicial)
            return;   // the order search took up another product (an EAN) by itself
        id_tabela_pcp_new = QString::number(ordemAtual());
        // No order for the product stops the entry; the error is shown unless the process is
        // already being aborted.
        if (ordemAtual() == 0) {
            if (!AbortaProcesso)
                showError(noOrderForEntryMessage());
            Abort();
        }
        // 5.
        if (pnlProcesso->isVisible())
            atualizarGridProdutosProcessos();
        // 6.
        if (codigoEAN13Lido.isEmpty())
            codigoEAN13Lido = codigoEAN13LidoOld;
        // 7. The product is taken up when it, its order item or the EAN changed.
        const bool mudou = !produtoCarregado()
                           || Q_DetalhesProduto.field(QStringLiteral("codigo_produto")).toString() != codigo_produto_new
                           || Q_DetalhesProduto.field(QStringLiteral("id_item_tabela_pcp")).toString() != itemOrdemAtual()
                           || codigoEAN13Lido != codigoEAN13LidoOld || codigoPorcionado
                           || codigoProtudoEtiquetaInterna.size() == internalLabelLength;
        if (mudou && Edit2->isEnabled()) {
            // 8.
            ConfiguraTaraRecipiente(codigo_produto_new);
            codigoProtudoEtiquetaInternaOLD = codigoProtudoEtiquetaInterna;
            SugereRecipienteAnterior();
            CalculaTaraRecipiente();
            qtdePecaLoteOld = 0;
            const bool arquivo = m_login && !m_login->arquivoBalanca().isEmpty();
            // Weighing is switched on by itself only with automatic weighing checked, a configured
            // serial scale and a scale file.
            if (CheckBox2->isChecked() && parametrizado && arquivo) {
                b_Liga->setEnabled(true);
                Liga();
            }
            B_SaldoProducao->setEnabled(letraLinha() != QLatin1String("T"));
            // 9.
            leituraEtiquetaPorcionado = codigoPorcionado;
            if (codigoPorcionado)
                etiquetaPorcionado = porcionado.etiqueta;
            // 10.
            const ProductRegistrationRow registro =
                readProductRegistration(QStringLiteral("Data_Base"), codigo_produto_new.toLongLong());
            const EntryMessage recusa = registrationRefusal(registro.registration);
            if (!recusa.text.isEmpty()) {
                Desliga();
                mostraMensagem(recusa);
                reiniciaEntrada(recusa.clearOrderChoice);
                Abort();
            }
            vUtilizaPrePesagem = registro.utilizaPrePesagem;
            // 11.
            LocalizaOrdemProducao(codigo_produto_new);
            abreDetalhesProduto();
            id_item_tabela_pcp_new = itemOrdemAtual();
            ConfiguraPainelLote();
            ReiniciaLotesAbate(ordemAtual());
            AjustaPesoPadrao(true);
            idioma_padrao = produtoCarregado() ? Q_DetalhesProduto.field(QStringLiteral("id_idioma")) : QVariant();

            // Facts gathered for the detail checks; the lot description is queried only when the
            // item has a lot the user did not choose.
            ProductDetailFacts fatos;
            fatos.terminalSemPortaSerial = parametroPeriferico.TerminalSemPortaSerial == 1;
            fatos.hasDetails = produtoCarregado();
            fatos.scaleFileAndSerialScale = parametrizado && m_login && !m_login->arquivoBalanca().isEmpty();
            fatos.loginOrigin = letraLinha();
            if (fatos.hasDetails) {
                fatos.permitePesoPadrao = Q_DetalhesProduto.field(QStringLiteral("permite_peso_padrao")).toInt();
                fatos.idEmbalagem = Q_DetalhesProduto.field(QStringLiteral("id_embalagem"));
                fatos.produtoOrigem = Q_DetalhesProduto.field(QStringLiteral("origem")).toString();
                fatos.itemHasLot = !Q_DetalhesProduto.field(QStringLiteral("id_parametro_lote")).isNull();
                fatos.userChoseLot = gerandoCaixaEmLoteEspecificadoPeloUsuario;
                fatos.numeroLote = Q_DetalhesProduto.field(QStringLiteral("numero_lote")).toString();
                if (fatos.itemHasLot && !fatos.userChoseLot) {
                    db::Query d;
                    d.setSql(entry_sql::DescricaoLote);
                    d.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
                    d.setParam(QStringLiteral("numero_lote"), Q_DetalhesProduto.field(QStringLiteral("numero_lote")));
                    d.open();
                    fatos.lotDescription = d.isEmpty() ? QVariant() : d.field(QStringLiteral("descricao"));
                }
            }
            bool perguntaSubstituir = false;
            // Messages are handled in their order; the replace-order question is only noted for
            // later, and a stopping message ends the entry before any later one is shown.
            for (const EntryMessage &m : detailChecks(fatos)) {
                if (m.switchScaleOff)
                    Desliga();
                if (m.window == EntryMessage::ReplaceOrderQuestion) {
                    perguntaSubstituir = true;
                    continue;
                }
                mostraMensagem(m);
                if (m.reset)
                    reiniciaEntrada(m.clearOrderChoice);
                if (m.stops)
                    Abort();
            }
            if (fatos.hasDetails) {
                const QString descricao = Q_DetalhesProduto.field(QStringLiteral("descricao")).toString();
                const double pesoBruto = Q_DetalhesProduto.field(QStringLiteral("peso_bruto")).toDouble();
                const bool osso = letraLinha() == QLatin1String("T");
                if (!osso) {
                    Label5->setText(descricao);
                    setPoints(Label5, descriptionFontSize(descricao));
                    // The piece count is proposed only when the code differs from the one the
                    // field held on entry, so leaving the same product again keeps a typed count.
                    // Example: entered with "123" and left with "123" keeps the pieces.
                    if (codigo_produto_new_pecas != codigo_produto_old_pecas) {
                        PieceCountInputs pc;
                        pc.exigeEtiquetaInterna = Q_DetalhesProduto.field(QStringLiteral("exige_etiqueta_interna")).toInt() == 1;
                        pc.portionedRead = leituraEtiquetaPorcionado;
                        pc.portionedPieces = etiquetaPorcionado.quantidadePeca;
                        pc.lotsPerBoxWithPanel = Q_DetalhesProduto.field(QStringLiteral("lote_abate_etiqueta")).toInt() == 1
                                                 && pnlLoteAbate->isVisible();
                        pc.informarQtdePecas = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1;
                        pc.qtdMinimaPecas = Q_DetalhesProduto.field(QStringLiteral("qtd_minima_pecas")).toInt();
                        pc.qtdMaximaPecas = Q_DetalhesProduto.field(QStringLiteral("qtd_maxima_pecas")).toInt();
                        pc.quantidadeEmbalagem = Q_DetalhesProduto.field(QStringLiteral("quantidade_embalagem")).toInt();
                        const PieceCountProposal proposta = proposePieceCount(pc);
                        // The proposal is set with signals blocked so it is not taken for a typed
                        // change.
                        const QSignalBlocker block(AdrockSpinEdit1);
                        AdrockSpinEdit1->setValue(proposta.count);
                        AdrockSpinEdit1->setEnabled(proposta.editable);
                        pintaCampo(AdrockSpinEdit1, proposta.editable);
                    }
                    // The item's lot is shown unless the user chose the lot for this box.
                    if (fatos.itemHasLot && !gerandoCaixaEmLoteEspecificadoPeloUsuario) {
                        parametro_lote = Q_DetalhesProduto.field(QStringLiteral("id_parametro_lote"));
                        operacao_lote = Q_DetalhesProduto.field(QStringLiteral("operacao_lote")).toString();
                        Label22->setText(fatos.numeroLote);
                        Label16->setText(fatos.lotDescription.toString());
                    }
                    const WeightRange faixa = weightRange(false, pesoBruto,
                                                          Q_DetalhesProduto.field(QStringLiteral("limite_minimo_peso")).toDouble(),
                                                          Q_DetalhesProduto.field(QStringLiteral("limite_maximo_peso")).toDouble());
                    peso_minimo = faixa.peso_minimo;
                    peso_maximo = faixa.peso_maximo;
                    mostraFaixaPeso(Panel5, peso_minimo, peso_maximo);
                    AtualizaDataProducao();
                } else if (fatos.produtoOrigem == QLatin1String("T")) {
                    Label5->setText(descricao);
                    const bool informa = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1;
                    const bool exige = Q_DetalhesProduto.field(QStringLiteral("exige_etiqueta_interna")).toInt() == 1;
                    const QSignalBlocker block(AdrockSpinEdit1);
                    AdrockSpinEdit1->setValue(exige ? 1 : informa ? Q_DetalhesProduto.field(QStringLiteral("quantidade_embalagem")).toInt() : 1);
                    AdrockSpinEdit1->setEnabled(informa && !exige);
                    pintaCampo(AdrockSpinEdit1, informa && !exige);
                    const WeightRange faixa = weightRange(true, pesoBruto, 0, 0);
                    peso_minimo = faixa.peso_minimo;
                    peso_maximo = faixa.peso_maximo;
                    mostraFaixaPeso(Panel5, peso_minimo, peso_maximo);
                } else {
                    // On a "T" line with any other product, only the focus returns to the product
                    // field.
                    focusControl(Edit2);
                }
                LeituraEtiquetasInternas(false);
            } else {
                // No details for the product in this order: everything is cleared and, when the
                // checks raised it, the operator may move to the next order.
                Label5->clear();
                AdrockSpinEdit1->setValue(0);
                B_SaldoProducao->setEnabled(false);
                CheckBox5->setEnabled(false);
                Q_Prioridade_OP.close();
                Q_OrdemProducaoDefault.close();
                if (perguntaSubstituir
                    && perguntaEstacao(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"), 13))
                    LocalizaProximaOrdem();
                else
                    focusControl(Edit2);
            }
            BuscaLote();
        }
        // Reached for any non-empty code that passed the checks, whether or not the product was
        // taken up again.
        entradaCompleta = true;
    }
    // 13. (an empty code goes straight to step 14: the previous product's tare and weighing
    // stay as they are)
    if (entradaCompleta)
        entradaConcluida(leituraEtiquetaPorcionado && codigoPorcionado);
    // 14.
    if (!Edit2->text().isEmpty() && produtoCarregado()
        && Q_DetalhesProduto.field(QStringLiteral("lote_abate_etiqueta")).toInt() == 1 && pnlLoteAbate->isVisible()) {
        if (Q_LoteAbate.isEmpty())
            insereLinhaLoteAbate();
        // After the product field's own exit has ended.
        QMetaObject::invokeMethod(this, [this] {
            if (edtNumeroLote->isVisible())
                focusControl(edtNumeroLote);
        }, Qt::QueuedConnection);
    }
    // 15.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !Edit2->text().isEmpty()) {
        BitBtn3->setEnabled(true);
        setLampada(LedConfirma, true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
    }
    // 16.
    codigoProtudoEtiquetaInterna.clear();
    coletorTeclas.clearInternalLabel();
    AtualizaCarregarGrf();
    // (only when this entry searched an order: an empty code found none)
    if (entradaCompleta && vIdTabelaPcP > 0 && cmbPrioridadeOP->currentIndex() < 0 && !Q_OrdemProducao.isEmpty()) {
        selecionaOrdem(0);
        Atualiza_Tara();
        AtualizaPesoPadrao();
    }
    // Runs last so the pre-label button and the piece field follow the weighing state and
    // pre-weighing flag set above.
    AtualizaBotaoPreEtiqueta();
}

// Step 13 of product entry: the tare, the standard weight, the piece traceability and print
// date of the product taken up, and weighing switched on.
void TF_ImpressaoEtiquetas::entradaConcluida(bool porcionado)
{
    // The tare comes first: the standard weight is computed from it.
    Atualiza_Tara();
    AtualizaPesoPadrao();
    // Both flags start off, so a product with another operation, or no destination row, keeps them
    // off.
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    if (produtoCarregado() && Q_DetalhesProduto.field(QStringLiteral("operacao")).toString() == QLatin1String("P")) {
        guard(this, [this] {
            db::Query d;
            d.setSql(entry_sql::DestinoAbateProduto);
            d.setParam(QStringLiteral("id_ordem_venda"), Q_DetalhesProduto.field(QStringLiteral("id_ordem_venda")));
            d.open();
            if (!d.isEmpty()) {
                // Piece control is on only when the destination uses it and the line does not
                // deactivate it.
                utilizaControlePC = d.field(QStringLiteral("utiliza_controle_peca")).toInt() == 1
                                    && linha(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).toInt() == 0;
                DataProducaoDataAbate = d.field(QStringLiteral("data_producao_data_abate")).toInt() == 1;
            }
        });
    }
    AjustaDataImpressao();
    const bool semArquivo = !m_login || m_login->arquivoBalanca().isEmpty();
    // A portioned label already gives the weight: the standard-weight rules run on it and, with
    // automatic weighing checked, the box is confirmed at once.
    if (porcionado) {
        ndtPesoPadraoExit();
        if (CheckBox2->isChecked())
            BitBtn3Click();
    }
    // Without a scale file weighing is switched on here; with one, it is left as it stands.
    if (semArquivo)
        pesagemAtiva = true;
}

// --- piece count ----------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Enter()
{
    // A piece count cannot be typed before a product is given.
    if (Edit2->text().trimmed().isEmpty()) {
        MostraMensagemPadrao(QStringLiteral("Operação não permitida!\rInforme o produto que será produzido."), 15, false);
        focusControl(Edit2);
    }
}

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Change()
{
    // A changed count voids the current weighing and any buffered scale reading.
    pesagemAtiva = false;
    if (portaBalancaAberta())
        LimpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Exit()
{
    if (Edit2->text().trimmed().isEmpty())
        return;
    // The tare is recomputed first because its look-up takes the piece count.
    Atualiza_Tara();
    const int pecas = AdrockSpinEdit1->value();
    const int minimo = produtoCarregado() ? Q_DetalhesProduto.field(QStringLiteral("qtd_minima_pecas")).toInt() : 0;
    const int maximo = produtoCarregado() ? Q_DetalhesProduto.field(QStringLiteral("qtd_maxima_pecas")).toInt() : 0;
    const bool lotesPorCaixa = produtoCarregado() && Q_DetalhesProduto.field(QStringLiteral("lote_abate_etiqueta")).toInt() == 1;
    const PieceCheck check = checkPieceCount(pecas, minimo, maximo, valida_qtde_peca.toInt() == 1, lotesPorCaixa);
    // A refused count shows its reason, sets the count to 0 without running the change rules when
    // asked, and stops.
    if (check.outcome == PieceCheck::Refused) {
        mensagemEstacao(check.message, 13);
        if (check.resetToZero) {
            const QSignalBlocker block(AdrockSpinEdit1);
            AdrockSpinEdit1->setValue(0);
        }
        Abort();
    }
    // In range with the standard weight on, the weights shown come from the portioned label or
    // from the standard weight less the tare. Example: 10.000 with a tare of 0.350 shows 9.650
    // net.
    if (check.outcome == PieceCheck::InRange) {
        if (CheckBox5->isChecked()) {
            if (leituraEtiquetaPorcionado) {
                lblPesoBruto->setText(peso(etiquetaPorcionado.pesoBruto));
                lblPesoLiq->setText(peso(etiquetaPorcionado.pesoLiquido));
            } else {
                lblPesoBruto->setText(peso(ndtPesoPadrao->Value()));
                lblPesoLiq->setText(peso(ndtPesoPadrao->Value() - p_tara));
            }
        }
        // Automatic weighing without a configured serial scale switches weighing on here.
        if (CheckBox2->isChecked() && !parametrizado)
            Liga();
    }
    if (!m_login || m_login->arquivoBalanca().isEmpty())
        pesagemAtiva = true;
}

// --- tare ------------------------------------------------------------------------------------

db::Params TF_ImpressaoEtiquetas::parametrosTara() const
{
    // The tare look-up's parameters as the window stands: the pieces typed in (or the first
    // value when the pieces cannot be typed), the product details' item and product.
    db::Params p = Q_Tara.params();
    // The count is taken from the spin box when it can be typed or when the look-up has no count
    // yet; otherwise the earlier count is kept.
    if (AdrockSpinEdit1->isEnabled() || !Q_Tara.param(QStringLiteral("p_qtd_pc")).isValid())
        db::setParam(p, QStringLiteral("p_qtd_pc"), AdrockSpinEdit1->value());
    db::setParam(p, QStringLiteral("id_item_tabela_pcp"), Q_DetalhesProduto.field(QStringLiteral("id_item_tabela_pcp")).toLongLong());
    db::setParam(p, QStringLiteral("codigo_produto"), Q_DetalhesProduto.field(QStringLiteral("codigo_produto")).toLongLong());
    return p;
}

TareInputs TF_ImpressaoEtiquetas::entradasTara() const
{
    // The tare's inputs from the tare rows open now, the product details and the window.
    TareInputs in;
    // Without product details only the container tare is passed; every other input keeps its
    // default.
    if (produtoCarregado()) {
        in.hasTareRow = !Q_Tara.isEmpty();
        in.tara = tareRowOf(Q_Tara);
        in.tipoClassificacao = Q_DetalhesProduto.field(QStringLiteral("tipo_classificacao")).toString();
        in.utilizaGancheira = Q_DetalhesProduto.field(QStringLiteral("utiliza_gancheira")).toInt();
        in.produtoTaraCarretilha = Q_DetalhesProduto.field(QStringLiteral("tara_carretilha")).toDouble();
        in.produtoTaraGancheira = Q_DetalhesProduto.field(QStringLiteral("tara_gancheira")).toDouble();
        in.parametroTaraCarretilha = parametros.taraCarretilha;
        in.parametroTaraGancheira = parametros.taraGancheira;
    }
    in.vTaraTotalRecipiente = vTaraTotalRecipiente;
    return in;
}

void TF_ImpressaoEtiquetas::Atualiza_Tara()
{
    // 1.-6.
    if (produtoCarregado()) {
        // The tare rows are read again with the current count, item and product.
        Q_Tara.close();
        for (const auto &p : parametrosTara())
            Q_Tara.setParam(p.first, p.second);
        abreRetida(Q_Tara, entry_sql::Q_Tara, issue_sql::Q_TaraFingerprint);
        const TareRow tara = tareRowOf(Q_Tara);
        lblTaraEmbalagem->setText(peso(tara.pesoEmbalagem));
        lblTaraPlastico->setText(peso(tara.pesoEmbalagemPlastica));
        // With no tare row the individual and collective packages show 0.
        lblTaraIndividual->setText(peso(Q_Tara.isEmpty() ? 0 : Q_Tara.field(QStringLiteral("embalagem_individual")).toDouble()));
        lblTaraColetiva->setText(peso(Q_Tara.isEmpty() ? 0 : Q_Tara.field(QStringLiteral("embalagem_coletiva")).toDouble()));
    }
    const TareResult t = computeTare(entradasTara());
    // These results are stored before the negative check, so they hold the new values even when
    // the tare is refused.
    p_pesoCarretilha = t.p_pesoCarretilha;
    p_pesoGancheira = t.p_pesoGancheira;
    peso_embalagem_externa = t.peso_embalagem_externa;
    tara_embalagem = t.tara_embalagem;
    taraAgregada = t.taraAgregada;
    peso_embalagem_agregado = t.peso_embalagem_agregado;
    vUtilizaEmbalagemPlastica = t.vUtilizaEmbalagemPlastica ? 1 : 0;
    // 7.
    if (t.negative) {
        p_tara = 0;
        showWarning(negativeTareMessage());
        Abort();
    }
    p_tara = t.p_tara;
    // The standard weight uses this stored result.
    taraAtual = t;
    // 8.
    if (F_ImpressaoEtiquetasTara)
        F_ImpressaoEtiquetasTara->NumEdit2->setValue(peso_embalagem_externa);
    lblTaraCarretilha->setText(peso(p_pesoCarretilha));
    lblTaraGancheira->setText(peso(p_pesoGancheira));
    lblTara->setText(peso(p_tara));
}

void TF_ImpressaoEtiquetas::B_TaraClick()
{
    // Moves to the container list only when it can be used.
    if (B_Tara->isEnabled() && cmbRecipienteIndustrial->isVisible())
        focusControl(cmbRecipienteIndustrial);
}

void TF_ImpressaoEtiquetas::PreparaTaraRecipiente()
{
    // The same three steps as taking a product up, for the code now in the field.
    ConfiguraTaraRecipiente(Edit2->text().trimmed());
    SugereRecipienteAnterior();
    CalculaTaraRecipiente();
}

void TF_ImpressaoEtiquetas::ConfiguraTaraRecipiente(const QString &codigoProduto)
{
    bool ok = false;
    // A non-numeric or non-positive code counts as a product with no container.
    const qint64 codigo = codigoProduto.toLongLong(&ok);
    int usa = 0;
    double taraVara = 0;
    if (ok && codigo > 0) {
        db::Query q;
        q.setSql(entry_sql::ConfiguraTaraRecipiente);
        q.setParam(QStringLiteral("codigo_produto"), codigo);
        q.open();
        if (!q.isEmpty()) {
            usa = q.field(QStringLiteral("utiliza_recipiente_industrial")).toInt();
            taraVara = q.field(QStringLiteral("tara_vara")).toDouble();
        }
    }
    const ContainerSetup setup = containerSetup(usa, taraVara);
    pnlTaraRecipienteIndustrial->setVisible(setup.panelVisible);
    vtaraVara = setup.vtaraVara;
    B_Tara->setEnabled(setup.panelVisible);
    if (setup.panelVisible) {
        Q_RecipienteIndustrial.close();
        Q_RecipienteIndustrial.open();
        // The list is filled without signals and the first container chosen; row order matches the
        // query's, which CalculaTaraRecipiente relies on to read the weight by index.
        const QSignalBlocker block(cmbRecipienteIndustrial);
        cmbRecipienteIndustrial->clear();
        for (int row = 0; row < Q_RecipienteIndustrial.recordCount(); ++row)
            cmbRecipienteIndustrial->addItem(Q_RecipienteIndustrial.result().value(row, QStringLiteral("descricao")).toString(),
                                             Q_RecipienteIndustrial.result().value(row, QStringLiteral("id_recipiente_industrial")));
        cmbRecipienteIndustrial->setCurrentIndex(cmbRecipienteIndustrial->count() > 0 ? 0 : -1);
    }
}

void TF_ImpressaoEtiquetas::SugereRecipienteAnterior()
{
    // isVisibleTo checks the panel against this window, so the suggestion also works while the
    // window itself is hidden.
    if (!pnlTaraRecipienteIndustrial->isVisibleTo(this))
        return;
    db::Query q;
    q.setSql(entry_sql::RecipienteAnterior);
    q.setParam(QStringLiteral("codigo_produto"), codigo_produto_new.toLongLong());
    q.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    q.open();
    // Nothing is suggested when the product has no container used before on this line.
    if (q.isEmpty() || q.field(QStringLiteral("id_recipiente_industrial")).isNull())
        return;
    edtVaras->setValue(q.field(QStringLiteral("qtde_vara")).toInt());
    const int row = cmbRecipienteIndustrial->findData(q.field(QStringLiteral("id_recipiente_industrial")));
    if (row >= 0)
        cmbRecipienteIndustrial->setCurrentIndex(row);
}

void TF_ImpressaoEtiquetas::CalculaTaraRecipiente()
{
    // A container counts only with the list open and the panel shown; an index outside the rows
    // gives a weight of 0.
    const bool ativo = Q_RecipienteIndustrial.isActive() && pnlTaraRecipienteIndustrial->isVisibleTo(this);
    double pesoRecipiente = 0;
    const int row = cmbRecipienteIndustrial->currentIndex();
    if (ativo && row >= 0 && row < Q_RecipienteIndustrial.recordCount())
        pesoRecipiente = Q_RecipienteIndustrial.result().value(row, QStringLiteral("peso")).toDouble();
    const ContainerTare t = containerTare(ativo, pesoRecipiente, edtVaras->value(), vtaraVara);
    vTaraTotalRecipiente = t.vTaraTotalRecipiente;
    vTaraTotalVara = t.vTaraTotalVara;
    // Without a container the rods are set to 0 without signals.
    if (!ativo) {
        const QSignalBlocker block(edtVaras);
        edtVaras->setValue(0);
    }
    lblTaraRecipiente->setText(peso(t.containerWeight));
    lblTaraVara->setText(peso(t.vTaraTotalVara));
    // The product tare is recomputed with the new container tare.
    Atualiza_Tara();
}

// --- standard weight ------------------------------------------------------------------------

double TF_ImpressaoEtiquetas::PesoLiquidoProduto(const QString &codigo)
{
    double valor = 0;
    guard(this, [&] {
        bool ok = false;
        const qint64 n = codigo.toLongLong(&ok);
        // A non-numeric code gives 0.
        if (ok)
            valor = productNetWeight(QStringLiteral("Data_Base"), n);
    });
    return valor;
}

void TF_ImpressaoEtiquetas::AtualizaPesoPadrao()
{
    // Only with the standard weight on and a product loaded.
    if (!CheckBox5->isChecked() || !produtoCarregado())
        return;
    // For a portioned label the gross is its net plus the tare, and the standard-weight field is
    // hidden since the label fixes the weight.
    if (leituraEtiquetaPorcionado) {
        etiquetaPorcionado.pesoBruto = portionedGross(etiquetaPorcionado.pesoLiquido, taraAtual);
        ndtPesoPadrao->setValue(etiquetaPorcionado.pesoBruto);
        ndtPesoPadrao->hide();
        lblPesoBruto->setText(peso(etiquetaPorcionado.pesoBruto));
        lblPesoLiq->setText(peso(etiquetaPorcionado.pesoLiquido));
    } else {
        // Otherwise the gross comes from the product's registered net weight and the tare.
        const double liquido = PesoLiquidoProduto(codigo_produto_new);
        const double bruto = standardGross(liquido, taraAtual);
        ndtPesoPadrao->setValue(bruto);
        ndtPesoPadrao->show();
        lblPesoBruto->setText(peso(bruto));
        lblPesoLiq->setText(peso(liquido));
    }
}

void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter()
{
    // Confirming stays off while the standard weight is being typed.
    BitBtn3->setEnabled(false);
    setLampada(LedConfirma, false);
}

void TF_ImpressaoEtiquetas::ndtPesoPadraoExit()
{
    // Confirming follows whether the weight is acceptable; the weight to record and those shown
    // change only when the rules apply it.
    const StandardWeightExit s = standardWeightExit(ndtPesoPadrao->Value(), CheckBox5->isChecked(), taraAtual);
    setLampada(LedConfirma, s.confirmable);
    BitBtn3->setEnabled(s.confirmable);
    if (s.apply) {
        Peso_Gravar = s.pesoGravar;
        lblPesoBruto->setText(peso(s.shownGross));
        lblPesoLiq->setText(peso(s.shownNet));
    }
}

void TF_ImpressaoEtiquetas::CheckBox5Click()
{
    // The tare is recomputed first, since both modes show weights based on it.
    Atualiza_Tara();
    const bool semArquivo = !m_login || m_login->arquivoBalanca().isEmpty();
    const bool prix = parametroPeriferico.protocoloBalancaPrix != 0;
    // Standard-weight mode: the scale is switched off, automatic weighing unchecked and locked,
    // and without a scale file weighing stays off until the weight is confirmed.
    if (CheckBox5->isChecked()) {
        ndtPesoPadrao->show();
        BitBtn3->setEnabled(false);
        Desliga();
        b_Liga->setEnabled(false);
        setLampada(LedConfirma, false);
        CheckBox2->setEnabled(false);
        CheckBox2->setChecked(false);
        AtualizaPesoPadrao();
        if (semArquivo)
            pesagemAtiva = false;
        if (ndtPesoPadrao->isVisible() && ndtPesoPadrao->isEnabled())
            focusControl(ndtPesoPadrao);
    } else {
        // Scale mode: the standard weight is hidden and zeroed, the scale switched on, and
        // automatic weighing offered again except on a Prix scale; without a scale file weighing
        // is active at once, with the buffer emptied.
        lblPesoBruto->show();
        ndtPesoPadrao->hide();
        ndtPesoPadrao->setValue(0);
        lblPesoBruto->setText(QStringLiteral("0.000"));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        Liga();
        b_Liga->setEnabled(true);
        CheckBox2->setEnabled(!prix);
        BitBtn3->setEnabled(false);
        setLampada(LedConfirma, false);
        if (semArquivo) {
            pesagemAtiva = true;
            if (portaBalancaAberta())
                LimpaBufferBalanca();
        }
        if (prix)
            CheckBox2->setChecked(false);
        else
            AplicaPesagemAutomaticaPadrao();
    }
}

void TF_ImpressaoEtiquetas::CheckBox1Click()
{
    // replicar is 1 when CheckBox1 is checked, else 0.
    replicar = CheckBox1->isChecked() ? 1 : 0;
}

// --- lot number ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::Edit1Exit()
{
    // The lot number is read from the shown lot label, not from a typed field; no number leaves
    // everything as it is.
    const LotNumber numero = lotNumberOf(Label22->text());
    if (numero.outcome == LotNumber::Nothing)
        return;
    if (numero.outcome == LotNumber::Invalid) {
        mensagemEstacao(invalidLotMessage(), 21);
        return;
    }
    Q_ParametroLote.close();
    Q_ParametroLote.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    Q_ParametroLote.setParam(QStringLiteral("numero_lote"), numero.numero);
    Q_ParametroLote.open();
    // A number with no lot parameter for the company gets the same invalid-lot message.
    if (Q_ParametroLote.isEmpty()) {
        mensagemEstacao(invalidLotMessage(), 21);
        return;
    }
    parametro_lote = Q_ParametroLote.field(QStringLiteral("id_parametro_lote"));
    operacao_lote = Q_ParametroLote.field(QStringLiteral("operacao")).toString();
    Label16->setText(Q_ParametroLote.field(QStringLiteral("descricao")).toString());
    // Weight-range validation follows the lot's parameter, on only when it is 1.
    validaPesoMinimoMaximo = Q_ParametroLote.field(QStringLiteral("valida_peso")).toInt() == 1;
}

} // namespace station
