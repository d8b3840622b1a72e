// The station window's panels: the tool bars, the products and summary columns, the line
// panels, the product line, tares, weights, lot panel and centre, and the wiring of their
// handlers. The constructor (station_window.cpp) assembles them; the working state and the
// window's lifecycle live there.

#include "station/station_window.h"
#include "station/lamp.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/u_vorda.h"
#include "dialogs/quantity_dialog.h"
#include "dialogs/station_message_window.h"
#include "dialogs/tare_dialog.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/message_window.h"
#include "forms/num_edit.h"
#include "forms/prompts.h"
#include "scale/frame_parser.h"
#include "rules/station_queries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Creates a widget of type T as a child of parent, which owns and deletes it, and sets its object
// name from the Latin-1 literal. Each call here passes the name of the member the widget is stored
// in, so the name and the member stay the same.
template <class T>
T *make(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Builds a label whose font is the label's own font, resized to points and set bold or not.
// Defaults are 11 points and bold. For example, caption("Usuário", Panel9, 10, false) gives a
// 10-point regular label.
QLabel *caption(const QString &text, QWidget *parent, int points = 11, bool bold = true)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A named frame with the StyledPanel shape, so the current style draws its border. All the
// bordered panels of the window are built through here.
QFrame *panel(const char *name, QWidget *parent)
{
    auto *f = make<QFrame>(name, parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// Changes only the size and weight of a widget's existing font, keeping its family. bold defaults
// to false, so a call without it makes the font regular even if it was bold before.
void setPoints(QWidget *w, int points, bool bold = false)
{
    QFont f = w->font();
    f.setPointSize(points);
    f.setBold(bold);
    w->setFont(f);
}

// Runs `handler` when a label is clicked.
class ClickFilter : public QObject {
public:
    // The filter is parented to the label, so the label owns it and deletes it with itself. That
    // is why callers can create it with new and keep no pointer. It installs itself on that one
    // label only.
    ClickFilter(QLabel *label, std::function<void()> handler) : QObject(label), m_handler(std::move(handler))
    {
        label->installEventFilter(this);
    }

protected:
    // Runs the handler on every mouse button release, for any button, whether or not the pointer
    // is still over the label. Returning false lets the label go on handling the event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_handler();
        return false;
    }

private:
    // Called with no arguments. The handlers wired in connectHandlers capture the window and run
    // their work through guard.
    std::function<void()> m_handler;
};

} // namespace

// --- layout ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::createToolBars()
{
    // Each button added here becomes a widget on ToolBar1 with its own action. A widget on a
    // QToolBar is shown or hidden through that action, so hiding only btnEtqPallet itself would
    // leave it visible; the loop below finds its action and hides that.
    B_SaldoProducao = addToolButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
    btnEtqPallet = addToolButton(QStringLiteral("btnEtqPallet"), QStringLiteral("Etq. Pallet"));
    btnEtqPallet->setVisible(false);
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnEtqPallet)
            a->setVisible(false);
    btnCarregarGRF = addToolButton(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"));
    btnLerPreEtiqueta = addToolButton(QStringLiteral("btnLerPreEtiqueta"), QStringLiteral("<F9> &Ler Pré-Etiqueta"));
    // Hides the actions of btnEtqPallet and btnCarregarGRF. Of the four buttons added above, only
    // B_SaldoProducao and btnLerPreEtiqueta stay on the toolbar.
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == btnEtqPallet || w == btnCarregarGRF)
            a->setVisible(false);
    }

    // Not movable, and 44 high so that the 38-high buttons below fit with a small margin.
    ToolBar2 = make<QToolBar>("ToolBar2", this);
    ToolBar2->setMovable(false);
    ToolBar2->setMinimumHeight(44);
    // Each button takes no keyboard focus, so a click leaves focus in the field the operator was
    // typing in. Each is added to ToolBar2 in call order, which sets their order left to right.
    auto button = [this](const char *name, const QString &text) {
        auto *b = make<QToolButton>(name, ToolBar2);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(38);
        setPoints(b, 10, true);
        ToolBar2->addWidget(b);
        return b;
    };
    // An & in a text marks an Alt mnemonic. The keys in angle brackets are only text here, since
    // no shortcut is set in this method.
    B_Producao = button("B_Producao", QStringLiteral("<F1> Pr&odução"));
    btnProduto = button("btnProduto", QStringLiteral("<F2> Produto"));
    B_UltimaEtiqueta = button("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"));
    B_SegundaVia = button("B_SegundaVia", QStringLiteral("<F10>2ª &Via"));
    B_Estorno = button("B_Estorno", QStringLiteral("<F11>&Estorno"));
    b_EstornaUltimaEtiqueta = button("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"));
    B_Tara = button("B_Tara", QStringLiteral("<Alt+F6>Tara"));
    B_Lote = button("B_Lote", QStringLiteral("<Alt+F9>&Lote"));
    // The stop button is built by hand inside its own frame with zero margins, and the frame is
    // what goes on ToolBar2. The button() lambda cannot be used, because it adds each button
    // straight to the toolbar.
    pnlParar = make<QFrame>("pnlParar", ToolBar2);
    auto *stopLayout = new QHBoxLayout(pnlParar);
    stopLayout->setContentsMargins(0, 0, 0, 0);
    b_parar = make<QToolButton>("b_parar", pnlParar);
    b_parar->setText(QStringLiteral("<F12> Parar"));
    b_parar->setFocusPolicy(Qt::NoFocus);
    b_parar->setMinimumHeight(38);
    setPoints(b_parar, 10, true);
    stopLayout->addWidget(b_parar);
    ToolBar2->addWidget(pnlParar);
}

// A column fixed at 232 wide. It holds two choice combos, a progress bar and the products table,
// which gets stretch 1 and so takes all spare height.
QWidget *TF_ImpressaoEtiquetas::createProductsColumn()
{
    pnlProdutosProcessos = panel("pnlProdutosProcessos", clientArea());
    pnlProdutosProcessos->setFixedWidth(232);
    auto *l = new QVBoxLayout(pnlProdutosProcessos);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(caption(QStringLiteral("Itens a Produzir"), pnlProdutosProcessos));
    cmbItens = make<QComboBox>("cmbItens", pnlProdutosProcessos);
    // The choices are indexes 0 and 1 in this order. The classification combo below uses 0 to 2 in
    // its own order.
    cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
    l->addWidget(cmbItens);
    l->addWidget(caption(QStringLiteral("Classificar por"), pnlProdutosProcessos));
    cmbClassificar = make<QComboBox>("cmbClassificar", pnlProdutosProcessos);
    cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"),
                              QStringLiteral("Mais Produzido")});
    l->addWidget(cmbClassificar);
    pbProgressoProcesso = make<QProgressBar>("pbProgressoProcesso", pnlProdutosProcessos);
    // Range 0 to 100, starting empty, so the value set on it is read as a percentage.
    pbProgressoProcesso->setRange(0, 100);
    pbProgressoProcesso->setValue(0);
    l->addWidget(pbProgressoProcesso);
    // Two columns, rows 50 high for touch use, read-only and without focus. The last column
    // stretches to the table's width.
    ctrlProdutos = make<QTableWidget>("ctrlProdutos", pnlProdutosProcessos);
    ctrlProdutos->setColumnCount(2);
    ctrlProdutos->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Saldo")});
    ctrlProdutos->horizontalHeader()->setStretchLastSection(true);
    ctrlProdutos->verticalHeader()->setDefaultSectionSize(50);
    ctrlProdutos->verticalHeader()->hide();
    ctrlProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctrlProdutos->setFocusPolicy(Qt::NoFocus);
    l->addWidget(ctrlProdutos, 1);
    return pnlProdutosProcessos;
}

// A column fixed at 256 wide. From the top it holds the last boxes grid, the slaughter lots
// summary and the pallet panel, which starts hidden.
QWidget *TF_ImpressaoEtiquetas::createSummaryColumn()
{
    PnlResumo = panel("PnlResumo", clientArea());
    PnlResumo->setFixedWidth(256);
    auto *l = new QVBoxLayout(PnlResumo);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(caption(QStringLiteral("Últimas Caixas"), PnlResumo));
    DBCtrlGrid1 = make<QTableWidget>("DBCtrlGrid1", PnlResumo);
    DBCtrlGrid1->setColumnCount(4);
    DBCtrlGrid1->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Peso"), QStringLiteral("Hora"),
                                            QStringLiteral("Produto")});
    DBCtrlGrid1->verticalHeader()->hide();
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);
    // The stretches 3 here and 1 for the lots summary split the spare height three to one between
    // the two grids.
    l->addWidget(DBCtrlGrid1, 3);
    pnlResumoLote = panel("pnlResumoLote", PnlResumo);
    auto *ll = new QVBoxLayout(pnlResumoLote);
    ll->setContentsMargins(2, 2, 2, 2);
    ll->addWidget(caption(QStringLiteral("Lotes de Abate"), pnlResumoLote, 10));
    grdResumoLote = make<QTableWidget>("grdResumoLote", pnlResumoLote);
    grdResumoLote->setColumnCount(2);
    grdResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote"), QStringLiteral("Peças")});
    grdResumoLote->verticalHeader()->hide();
    grdResumoLote->setFocusPolicy(Qt::NoFocus);
    ll->addWidget(grdResumoLote);
    l->addWidget(pnlResumoLote, 1);
    PnlPallet = panel("PnlPallet", PnlResumo);
    auto *pl = new QVBoxLayout(PnlPallet);
    pl->setContentsMargins(2, 2, 2, 2);
    lblPallet = make<QLabel>("lblPallet", PnlPallet);
    lblPallet->setText(QStringLiteral("Pallet"));
    setPoints(lblPallet, 12, true);
    pl->addWidget(lblPallet);
    b_pallet = make<QPushButton>("b_pallet", PnlPallet);
    b_pallet->setText(QStringLiteral("<F4>Encerrar"));
    b_reabrirpallet = make<QPushButton>("b_reabrirpallet", PnlPallet);
    // The text starts with a fixed number. Whatever code sets this button's text later replaces
    // it.
    b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir 9999999"));
    for (QPushButton *b : {b_pallet, b_reabrirpallet}) {
        b->setFocusPolicy(Qt::NoFocus);
        pl->addWidget(b);
    }
    // Added to the layout while hidden, so it takes no room until it is shown.
    PnlPallet->hide();
    l->addWidget(PnlPallet);
    return PnlResumo;
}

// Panel3 is fixed at 195 high. The four rows below are 45 + 45 + 60 + 45 = 195 high, with zero
// margins and spacing, so they fill it exactly and the final stretch gets nothing at this size.
QWidget *TF_ImpressaoEtiquetas::createLinePanels()
{
    Panel3 = make<QFrame>("Panel3", clientArea());
    Panel3->setFixedHeight(195);
    auto *l = new QVBoxLayout(Panel3);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Each row reparents its field from Panel3 into the row's panel and gives it 13 points. The
    // caption is fixed at 140 wide, so every field starts at the same x.
    auto row = [this](const char *name, const QString &title, QWidget *field, int height) {
        auto *p = panel(name, Panel3);
        p->setFixedHeight(height);
        auto *h = new QHBoxLayout(p);
        h->setContentsMargins(6, 2, 6, 2);
        auto *c = caption(title, p, 12);
        c->setFixedWidth(140);
        h->addWidget(c);
        field->setParent(p);
        field->setMinimumHeight(34);
        setPoints(field, 13);
        h->addWidget(field, 1);
        return p;
    };
    DBLookupComboBox2 = make<QComboBox>("DBLookupComboBox2", Panel3);
    pnlLinha = row("pnlLinha", QStringLiteral("Linha"), DBLookupComboBox2, 45);
    cmbProcessoDetalhe = make<QComboBox>("cmbProcessoDetalhe", Panel3);
    pnlProcesso = row("pnlProcesso", QStringLiteral("Processo"), cmbProcessoDetalhe, 45);
    cmbPrioridadeOP = make<QComboBox>("cmbPrioridadeOP", Panel3);
    pnlSaidaProducao = row("pnlSaidaProducao", QStringLiteral("Ordem Produção"), cmbPrioridadeOP, 60);
    // The cast holds because row() always gives its panel a QHBoxLayout. The balance caption,
    // combo and lamp are appended to the right of the order combo on the 60-high row.
    auto *h = static_cast<QHBoxLayout *>(pnlSaidaProducao->layout());
    lblBalanca = caption(QStringLiteral("Balança"), pnlSaidaProducao, 12);
    lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
    cmbBalanca = make<QComboBox>("cmbBalanca", pnlSaidaProducao);
    cmbBalanca->setMinimumHeight(34);
    cmbBalanca->setMinimumWidth(150);
    StatusBalanca = make<Lamp>("StatusBalanca", pnlSaidaProducao);
    StatusBalanca->setFixedSize(18, 18);
    StatusBalanca->setToolTip(QStringLiteral("Balança"));
    setLamp(StatusBalanca, false, QColor(0, 200, 0));
    h->addWidget(lblBalanca);
    h->addWidget(cmbBalanca);
    h->addWidget(StatusBalanca);
    // Built like the other fields. The F7 in its caption is only text here.
    edtEtiqueta = make<QLineEdit>("edtEtiqueta", Panel3);
    pnlEtiqueta = row("pnlEtiqueta", QStringLiteral("Etiqueta O.P(F7)"), edtEtiqueta, 45);
    for (QWidget *p : {pnlLinha, pnlProcesso, pnlSaidaProducao, pnlEtiqueta})
        l->addWidget(p);
    l->addStretch(1);
    return Panel3;
}

// Panel5 has no layout. Every child has a fixed geometry inside its 152-pixel height, so changing
// one position or size means checking its neighbours by hand.
QWidget *TF_ImpressaoEtiquetas::createProductLine()
{
    // Fixed positions: the print-date rules move "&Data Impressão" between two heights.
    Panel5 = panel("Panel5", clientArea());
    Panel5->setFixedHeight(152);
    auto *produto = caption(QStringLiteral("Produto"), Panel5, 12);
    produto->setGeometry(8, 4, 120, 22);
    Edit2 = make<QLineEdit>("Edit2", Panel5);
    setPoints(Edit2, 20, true);
    // Spans x 8 to 198. The browse button follows at 202 to 246, and the pieces box at 262 to 382,
    // so the three do not overlap.
    Edit2->setGeometry(8, 28, 190, 44);
    SpeedButton1 = make<QToolButton>("SpeedButton1", Panel5);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(202, 28, 44, 44);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    auto *pecas = caption(QStringLiteral("Peças (F3)"), Panel5, 12);
    pecas->setGeometry(262, 4, 120, 22);
    AdrockSpinEdit1 = make<QSpinBox>("AdrockSpinEdit1", Panel5);
    // Range 0 to 99999. The lot pieces box in createLotPanel uses the same range.
    AdrockSpinEdit1->setRange(0, 99999);
    setPoints(AdrockSpinEdit1, 20, true);
    AdrockSpinEdit1->setGeometry(262, 28, 120, 44);
    Label5 = make<QLabel>("Label5", Panel5);
    setPoints(Label5, 14, true);
    Label5->setGeometry(8, 76, 520, 30);
    lblDataImpressao = make<QLabel>("lblDataImpressao", Panel5);
    lblDataImpressao->setText(QStringLiteral("&Data Impressão"));
    setPoints(lblDataImpressao, 11, true);
    lblDataImpressao->setGeometry(34, 117, 130, 24);
    Checkbox_Data = make<QCheckBox>("Checkbox_Data", Panel5);
    Checkbox_Data->setGeometry(10, 119, 20, 20);
    AdrockDateTimeEdit1 = make<QDateEdit>("AdrockDateTimeEdit1", Panel5);
    AdrockDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    AdrockDateTimeEdit1->setCalendarPopup(true);
    setPoints(AdrockDateTimeEdit1, 13, true);
    // Runs from y 112 to 146, inside the panel's 152 height. The check boxes and labels beside it
    // are placed around y 119 so they sit on its middle.
    AdrockDateTimeEdit1->setGeometry(168, 112, 160, 34);
    cbDataFixa = make<QCheckBox>("cbDataFixa", Panel5);
    cbDataFixa->setGeometry(340, 119, 20, 20);
    lblFixar = make<QLabel>("lblFixar", Panel5);
    lblFixar->setText(QStringLiteral("&Fixar"));
    setPoints(lblFixar, 11, true);
    lblFixar->setGeometry(362, 117, 60, 24);
    // With these buddies, the mnemonics in "&Data Impressão" and "&Fixar" move focus to the two
    // text-less check boxes. Clicks on the labels are handled separately by ClickFilter in
    // connectHandlers.
    lblDataImpressao->setBuddy(Checkbox_Data);
    lblFixar->setBuddy(cbDataFixa);
    return Panel5;
}

// The table pairs each tare's object name and caption with the member that receives its label. The
// loop writes each new label through that pointer, so adding a tare means adding one entry.
QWidget *TF_ImpressaoEtiquetas::createTares()
{
    GroupBox2 = make<QGroupBox>("GroupBox2", clientArea());
    GroupBox2->setTitle(QStringLiteral("Taras"));
    auto *g = new QGridLayout(GroupBox2);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(0);
    const struct {
        const char *name;
        const char *title;
        QLabel **value;
    } tares[] = {{"lblTaraEmbalagem", "Embalagem", &lblTaraEmbalagem}, {"lblTaraPlastico", "Plástico", &lblTaraPlastico},
                 {"lblTaraIndividual", "Individual", &lblTaraIndividual}, {"lblTaraColetiva", "Coletiva", &lblTaraColetiva},
                 {"lblTaraCarretilha", "Carretilha", &lblTaraCarretilha}, {"lblTaraGancheira", "Gancheira", &lblTaraGancheira},
                 {"lblTaraRecipiente", "Recipiente", &lblTaraRecipiente}, {"lblTaraVara", "Vara", &lblTaraVara}};
    int i = 0;
    for (const auto &t : tares) {
        auto *title = caption(QString::fromUtf8(t.title), GroupBox2, 9, false);
        *t.value = make<QLabel>(t.name, GroupBox2);
        (*t.value)->setText(QStringLiteral("0.000"));
        setPoints(*t.value, 11, true);
        // Four tares per band, each band two grid rows: title above, value below. For example, i =
        // 5 (Gancheira) puts the title at row 2, column 1 and the value at row 3, column 1.
        g->addWidget(title, (i / 4) * 2, i % 4);
        g->addWidget(*t.value, (i / 4) * 2 + 1, i % 4);
        ++i;
    }
    // The returned widget holds the tares box with stretch 1 and, to its right, the slaughter date
    // panel, which starts hidden.
    auto *box = new QWidget(clientArea());
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(GroupBox2, 1);
    pnlDataAbate = panel("pnlDataAbate", box);
    auto *dl = new QVBoxLayout(pnlDataAbate);
    dl->addWidget(caption(QStringLiteral("Data Abate(Rep.)"), pnlDataAbate, 10));
    cxDataAbateRep = make<QDateEdit>("cxDataAbateRep", pnlDataAbate);
    cxDataAbateRep->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dl->addWidget(cxDataAbateRep);
    pnlDataAbate->hide();
    h->addWidget(pnlDataAbate);
    return box;
}

// Weights on the left with stretch 3, print button and status on the right with stretch 1. The
// options row sits below both.
QWidget *TF_ImpressaoEtiquetas::createWeights()
{
    PnlPesos = panel("PnlPesos", clientArea());
    auto *column = new QVBoxLayout(PnlPesos);
    column->setContentsMargins(6, 4, 6, 4);
    auto *h = new QHBoxLayout;
    column->addLayout(h, 1);
    // The weights, large enough to read from a step away.
    auto *weights = new QGridLayout;
    weights->setVerticalSpacing(2);
    // Captures weights by reference. Each value is right-aligned at 30 points, at least 200 wide
    // and starts at "0.000", so the three figures line up on their last digit.
    auto weight = [&](const char *name, const QString &title, int row) {
        weights->addWidget(caption(title, PnlPesos, 12), row, 0);
        auto *v = make<QLabel>(name, PnlPesos);
        v->setText(QStringLiteral("0.000"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setPoints(v, 30, true);
        v->setMinimumWidth(200);
        weights->addWidget(v, row, 1);
        return v;
    };
    lblPesoBruto = weight("lblPesoBruto", QStringLiteral("Peso Bruto"), 0);
    lblTara = weight("lblTara", QStringLiteral("Tara"), 1);
    lblPesoLiq = weight("lblPesoLiq", QStringLiteral("Peso Líquido"), 2);
    lblPesoLiq->setStyleSheet(QStringLiteral("color: #003399;"));
    h->addLayout(weights, 3);

    auto *options = new QHBoxLayout;
    options->setSpacing(6);
    CheckBox5 = make<QCheckBox>("CheckBox5", PnlPesos);
    CheckBox5->setText(QStringLiteral("Peso Padrão"));
    cbPesoPadraoVariavel = make<QCheckBox>("cbPesoPadraoVariavel", PnlPesos);
    cbPesoPadraoVariavel->setText(QStringLiteral("&Peso Padrão Variável"));
    ndtPesoPadrao = make<TNumEdit>("ndtPesoPadrao", PnlPesos);
    ndtPesoPadrao->setDecimals(3);
    CheckBox2 = make<QCheckBox>("CheckBox2", PnlPesos);
    CheckBox2->setText(QStringLiteral("&Pesagem Automática"));
    CheckBox1 = make<QCheckBox>("CheckBox1", PnlPesos);
    CheckBox1->setText(QStringLiteral("&Múltiplas Etiquetas"));
    // The list type is named because the elements mix QCheckBox* and TNumEdit*, and a braced list
    // of different pointer types cannot be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox5, cbPesoPadraoVariavel, ndtPesoPadrao, CheckBox2, CheckBox1}) {
        setPoints(w, 10, true);
        options->addWidget(w);
    }
    // Set after the loop, so this width limit applies to the field at its 10-point size.
    ndtPesoPadrao->setMaximumWidth(90);
    column->addLayout(options);

    auto *confirm = new QVBoxLayout;
    BitBtn3 = make<QPushButton>("BitBtn3", PnlPesos);
    BitBtn3->setText(QStringLiteral("Imprimir (F5)"));
    BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
    BitBtn3->setMinimumSize(120, 56);
    BitBtn3->setFocusPolicy(Qt::NoFocus);
    setPoints(BitBtn3, 13, true);
    LedConfirma = make<Lamp>("LedConfirma", PnlPesos);
    LedConfirma->setFixedSize(18, 18);
    setLamp(LedConfirma, false, QColor(0, 200, 0));
    // Checkable and hidden. Its toggled signal, wired in connectHandlers, runs the weighing
    // handler whether it is switched by a click or by code.
    b_Liga = make<QToolButton>("b_Liga", PnlPesos);
    b_Liga->setCheckable(true);
    b_Liga->setText(QStringLiteral("Balança"));
    b_Liga->setFocusPolicy(Qt::NoFocus);
    b_Liga->hide();
    // A framed two-line notice, hidden until shown elsewhere.
    pnlEtiquetaExpedida = make<QLabel>("pnlEtiquetaExpedida", PnlPesos);
    pnlEtiquetaExpedida->setText(QStringLiteral("Pesagem\nRealizada"));
    pnlEtiquetaExpedida->setAlignment(Qt::AlignCenter);
    pnlEtiquetaExpedida->setFrameShape(QFrame::Panel);
    setPoints(pnlEtiquetaExpedida, 12, true);
    pnlEtiquetaExpedida->hide();
    auto *led = new QHBoxLayout;
    led->addWidget(LedConfirma);
    led->addWidget(b_Liga);
    confirm->addWidget(BitBtn3);
    confirm->addLayout(led);
    confirm->addWidget(pnlEtiquetaExpedida);
    h->addLayout(confirm, 1);
    return PnlPesos;
}

// A group box with lot number, piece count (0 to 99999) and a confirm button. It starts hidden.
QWidget *TF_ImpressaoEtiquetas::createLotPanel()
{
    pnlLoteAbate = make<QGroupBox>("pnlLoteAbate", clientArea());
    pnlLoteAbate->setTitle(QStringLiteral("Lote Abate (F3)"));
    auto *h = new QHBoxLayout(pnlLoteAbate);
    h->setContentsMargins(6, 2, 6, 2);
    h->addWidget(caption(QStringLiteral("Número Lote"), pnlLoteAbate, 10));
    edtNumeroLote = make<QLineEdit>("edtNumeroLote", pnlLoteAbate);
    h->addWidget(edtNumeroLote);
    h->addWidget(caption(QStringLiteral("Qtd de peças"), pnlLoteAbate, 10));
    edtQtdPecasLote = make<QSpinBox>("edtQtdPecasLote", pnlLoteAbate);
    edtQtdPecasLote->setRange(0, 99999);
    h->addWidget(edtQtdPecasLote);
    b_confirmaLote = make<QPushButton>("b_confirmaLote", pnlLoteAbate);
    b_confirmaLote->setText(QStringLiteral("Confirma (F5)"));
    h->addWidget(b_confirmaLote);
    pnlLoteAbate->hide();
    return pnlLoteAbate;
}

// Top to bottom: line panels, lot/user/origin strip, the hidden traceability box, product line,
// tares, weights and lot panel. Only the weights get stretch, so they take the spare height.
// Panels created on clientArea() are moved into centre when added to its layout.
QWidget *TF_ImpressaoEtiquetas::createCentre()
{
    auto *centre = new QWidget(clientArea());
    auto *l = new QVBoxLayout(centre);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(createLinePanels());

    Panel9 = panel("Panel9", centre);
    auto *h = new QHBoxLayout(Panel9);
    h->setContentsMargins(6, 2, 6, 2);
    // Adds a regular 10-point caption and a bold 12-point value label with stretch 1, and returns
    // the value.
    auto pair = [&](const QString &title, const char *name) {
        h->addWidget(caption(title, Panel9, 10, false));
        auto *v = make<QLabel>(name, Panel9);
        setPoints(v, 12, true);
        h->addWidget(v, 1);
        return v;
    };
    Label22 = pair(QStringLiteral("Lote"), "Label22");
    // An uncaptioned value label between the lot and the user values.
    Label16 = make<QLabel>("Label16", Panel9);
    h->addWidget(Label16, 1);
    Label14 = pair(QStringLiteral("Usuário"), "Label14");
    Label15 = pair(QStringLiteral("Origem"), "Label15");
    l->addWidget(Panel9);

    gbRastreabilidadePc = make<QGroupBox>("gbRastreabilidadePc", centre);
    gbRastreabilidadePc->setTitle(QStringLiteral("Rastreabilidade Peças"));
    auto *g = new QHBoxLayout(gbRastreabilidadePc);
    // Each tuple has the same types, since every name and title is a const char* and every target
    // a QLabel**. The loop can therefore bind them and write each new label into its member, as
    // the tares loop does.
    for (auto [name, title, target] : {std::tuple{"lblPecasProduzidas", "Produzidas", &lblPecasProduzidas},
                                       std::tuple{"lblPecasRestantes", "Restantes", &lblPecasRestantes},
                                       std::tuple{"lblPecasTotal", "Total", &lblPecasTotal},
                                       std::tuple{"lblPecasGrupo", "Produzidas Grupo", &lblPecasGrupo}}) {
        g->addWidget(caption(QString::fromUtf8(title), gbRastreabilidadePc, 9, false));
        *target = make<QLabel>(name, gbRastreabilidadePc);
        setPoints(*target, 11, true);
        g->addWidget(*target);
    }
    gbRastreabilidadePc->hide();
    l->addWidget(gbRastreabilidadePc);
    l->addWidget(createProductLine());
    l->addWidget(createTares());
    l->addWidget(createWeights(), 1);
    l->addWidget(createLotPanel());
    return centre;
}

// Reads every member created by the create functions and Timer1, so it has to run after all of
// them. Each button handler runs through guarded, bound to the member function given.
void TF_ImpressaoEtiquetas::connectHandlers()
{
    auto click = [this](QAbstractButton *b, void (TF_ImpressaoEtiquetas::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
    };
    click(B_SaldoProducao, &TF_ImpressaoEtiquetas::B_SaldoProducaoClick);
    click(btnEtqPallet, &TF_ImpressaoEtiquetas::btnEtqPalletClick);
    click(btnCarregarGRF, &TF_ImpressaoEtiquetas::btnCarregarGRFClick);
    click(btnLerPreEtiqueta, &TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick);
    click(B_Producao, &TF_ImpressaoEtiquetas::B_ProducaoClick);
    click(btnProduto, &TF_ImpressaoEtiquetas::btnProdutoClick);
    click(B_UltimaEtiqueta, &TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick);
    click(B_SegundaVia, &TF_ImpressaoEtiquetas::B_SegundaViaClick);
    click(B_Estorno, &TF_ImpressaoEtiquetas::B_EstornoClick);
    click(b_EstornaUltimaEtiqueta, &TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick);
    click(B_Tara, &TF_ImpressaoEtiquetas::B_TaraClick);
    click(B_Lote, &TF_ImpressaoEtiquetas::B_LoteClick);
    click(b_parar, &TF_ImpressaoEtiquetas::b_pararClick);
    click(b_pallet, &TF_ImpressaoEtiquetas::b_palletClick);
    click(b_reabrirpallet, &TF_ImpressaoEtiquetas::b_reabrirpalletClick);
    click(b_confirmaLote, &TF_ImpressaoEtiquetas::b_confirmaLoteClick);
    click(BitBtn3, &TF_ImpressaoEtiquetas::BitBtn3Click);
    click(SpeedButton1, &TF_ImpressaoEtiquetas::SpeedButton1Click);
    // Every change of the weighing switch runs its handler, by the operator or by code.
    connect(b_Liga, &QToolButton::toggled, this, guarded(this, [this] { b_LigaClick(); }));
    // clicked fires only on a user click, not on setChecked from code. This differs from the
    // toggled wiring of b_Liga above.
    click(Checkbox_Data, &TF_ImpressaoEtiquetas::Checkbox_DataClick);
    // Labels have no click signal, so a ClickFilter owned by each label calls guard around the
    // handler on mouse release.
    new ClickFilter(lblDataImpressao, [this] { guard(this, [this] { lblDataImpressaoClick(); }); });
    new ClickFilter(lblFixar, [this] { guard(this, [this] { lblFixarClick(); }); });
    // Both date edits share one change handler. dateChanged fires for dates set from code as well
    // as by the operator.
    connect(AdrockDateTimeEdit1, &QDateEdit::dateChanged, this,
            guarded(this, [this] { AdrockDateTimeEdit1PropertiesChange(); }));
    connect(cxDataAbateRep, &QDateEdit::dateChanged, this,
            guarded(this, [this] { AdrockDateTimeEdit1PropertiesChange(); }));
    // Both edits share one exit handler, which receives the edit that lost focus.
    onExit(AdrockDateTimeEdit1, [this] { AdrockDateTimeEdit1Exit(AdrockDateTimeEdit1); });
    onExit(cxDataAbateRep, [this] { AdrockDateTimeEdit1Exit(cxDataAbateRep); });
    connect(Timer1, &QTimer::timeout, this, guarded(this, [this] { Timer1Timer(); }));
    // activated fires only when the user picks an entry, not when code fills the combo or sets its
    // index, so reloading these lists does not run these handlers.
    connect(DBLookupComboBox2, qOverload<int>(&QComboBox::activated), this,
            [this](int row) { guard(this, [&] { DBLookupComboBox2Change(row); }); });
    connect(cmbProcessoDetalhe, qOverload<int>(&QComboBox::activated), this,
            [this](int row) { guard(this, [&] { cmbProcessoDetalheChange(row); }); });
    connect(cmbBalanca, qOverload<int>(&QComboBox::activated), this, guarded(this, [this] { cmbBalancaClick(); }));
    // Product entry, order, tares and lots.
    criaControlesEntrada();
    // Pallet panel, last boxes, items to produce and the balance window.
    criaControlesProgresso();
}
} // namespace station
