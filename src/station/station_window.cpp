// The station window: layout, creation, show-time setup, the working state, command
// enabling, the standard-weight boxes, the print-date rules, the scale lamp and closing.

#include "station/station_window.h"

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
#include "login/login_window.h"
#include "scale/frame_parser.h"
#include "station/rules/station_queries.h"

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

QPointer<TF_ImpressaoEtiquetas> g_station;

template <class T>
T *make(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel *caption(const QString &text, QWidget *parent, int points = 11, bool bold = true)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QFrame *panel(const char *name, QWidget *parent)
{
    auto *f = make<QFrame>(name, parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

void setPoints(QWidget *w, int points, bool bold = false)
{
    QFont f = w->font();
    f.setPointSize(points);
    f.setBold(bold);
    w->setFont(f);
}

// The on/off lamps (scale state, print confirmation).
void setLamp(QLabel *lamp, bool on, const QColor &onColour)
{
    lamp->setProperty("ligado", on);
    lamp->setStyleSheet(QStringLiteral("border-radius: 9px; border: 1px solid #555; background: %1;")
                            .arg(on ? onColour.name() : QStringLiteral("#5a5a5a")));
}

// Runs `handler` when a label is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(QLabel *label, std::function<void()> handler) : QObject(label), m_handler(std::move(handler))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

TF_ImpressaoEtiquetas *TF_ImpressaoEtiquetas::instance()
{
    return g_station.data();
}

void TF_ImpressaoEtiquetas::setInstance(TF_ImpressaoEtiquetas *window)
{
    g_station = window;
}

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(TF_ImpressaoEtiquetasLogin *login)
    : TF_Single_Form5(login), m_login(login)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    QFont base = font();
    base.setPointSize(11);
    setFont(base);

    createToolBars();
    auto *outer = new QVBoxLayout(clientArea());
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(3);
    columns->addWidget(createProductsColumn());
    columns->addWidget(createCentre(), 1);
    columns->addWidget(createSummaryColumn());
    outer->addLayout(columns, 1);
    outer->addWidget(ToolBar2);
    // The width follows the line (with or without the process column); lists and combos
    // give way instead of widening the window past a 1024-pixel terminal.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(760, 600);
    resize(1019, 748);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    Q_Parametros.setSql(sql::Q_Parametros);
    qryBalanca.setSql(sql::qryBalanca);
    Q_ParametroNumeroEtiqueta.setSql(sql::Q_ParametroNumeroEtiqueta);
    setupScaleReading();
    connectHandlers();
    Timer1->start();
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas()
{
    runFormDestroy();
    if (g_station == this)
        g_station.clear();
}

// --- layout ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::createToolBars()
{
    B_SaldoProducao = addToolButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
    btnEtqPallet = addToolButton(QStringLiteral("btnEtqPallet"), QStringLiteral("Etq. Pallet"));
    btnEtqPallet->setVisible(false);
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnEtqPallet)
            a->setVisible(false);
    btnCarregarGRF = addToolButton(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"));
    btnLerPreEtiqueta = addToolButton(QStringLiteral("btnLerPreEtiqueta"), QStringLiteral("<F9> &Ler Pré-Etiqueta"));
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == btnEtqPallet || w == btnCarregarGRF)
            a->setVisible(false);
    }

    ToolBar2 = make<QToolBar>("ToolBar2", this);
    ToolBar2->setMovable(false);
    ToolBar2->setMinimumHeight(44);
    auto button = [this](const char *name, const QString &text) {
        auto *b = make<QToolButton>(name, ToolBar2);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(38);
        setPoints(b, 10, true);
        ToolBar2->addWidget(b);
        return b;
    };
    B_Producao = button("B_Producao", QStringLiteral("<F1> Pr&odução"));
    btnProduto = button("btnProduto", QStringLiteral("<F2> Produto"));
    B_UltimaEtiqueta = button("B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"));
    B_SegundaVia = button("B_SegundaVia", QStringLiteral("<F10>2ª &Via"));
    B_Estorno = button("B_Estorno", QStringLiteral("<F11>&Estorno"));
    b_EstornaUltimaEtiqueta = button("b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"));
    B_Tara = button("B_Tara", QStringLiteral("<Alt+F6>Tara"));
    B_Lote = button("B_Lote", QStringLiteral("<Alt+F9>&Lote"));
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

QWidget *TF_ImpressaoEtiquetas::createProductsColumn()
{
    pnlProdutosProcessos = panel("pnlProdutosProcessos", clientArea());
    pnlProdutosProcessos->setFixedWidth(232);
    auto *l = new QVBoxLayout(pnlProdutosProcessos);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(caption(QStringLiteral("Itens a Produzir"), pnlProdutosProcessos));
    cmbItens = make<QComboBox>("cmbItens", pnlProdutosProcessos);
    cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
    l->addWidget(cmbItens);
    l->addWidget(caption(QStringLiteral("Classificar por"), pnlProdutosProcessos));
    cmbClassificar = make<QComboBox>("cmbClassificar", pnlProdutosProcessos);
    cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"),
                              QStringLiteral("Mais Produzido")});
    l->addWidget(cmbClassificar);
    pbProgressoProcesso = make<QProgressBar>("pbProgressoProcesso", pnlProdutosProcessos);
    pbProgressoProcesso->setRange(0, 100);
    pbProgressoProcesso->setValue(0);
    l->addWidget(pbProgressoProcesso);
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
    b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir 9999999"));
    for (QPushButton *b : {b_pallet, b_reabrirpallet}) {
        b->setFocusPolicy(Qt::NoFocus);
        pl->addWidget(b);
    }
    PnlPallet->hide();
    l->addWidget(PnlPallet);
    return PnlResumo;
}

QWidget *TF_ImpressaoEtiquetas::createLinePanels()
{
    Panel3 = make<QFrame>("Panel3", clientArea());
    Panel3->setFixedHeight(195);
    auto *l = new QVBoxLayout(Panel3);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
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
    auto *h = static_cast<QHBoxLayout *>(pnlSaidaProducao->layout());
    lblBalanca = caption(QStringLiteral("Balança"), pnlSaidaProducao, 12);
    lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
    cmbBalanca = make<QComboBox>("cmbBalanca", pnlSaidaProducao);
    cmbBalanca->setMinimumHeight(34);
    cmbBalanca->setMinimumWidth(150);
    StatusBalanca = make<QLabel>("StatusBalanca", pnlSaidaProducao);
    StatusBalanca->setFixedSize(18, 18);
    StatusBalanca->setToolTip(QStringLiteral("Balança"));
    setLamp(StatusBalanca, false, QColor(0, 200, 0));
    h->addWidget(lblBalanca);
    h->addWidget(cmbBalanca);
    h->addWidget(StatusBalanca);
    edtEtiqueta = make<QLineEdit>("edtEtiqueta", Panel3);
    pnlEtiqueta = row("pnlEtiqueta", QStringLiteral("Etiqueta O.P(F7)"), edtEtiqueta, 45);
    for (QWidget *p : {pnlLinha, pnlProcesso, pnlSaidaProducao, pnlEtiqueta})
        l->addWidget(p);
    l->addStretch(1);
    return Panel3;
}

QWidget *TF_ImpressaoEtiquetas::createProductLine()
{
    // Fixed positions: the print-date rules move "&Data Impressão" between two heights.
    Panel5 = panel("Panel5", clientArea());
    Panel5->setFixedHeight(152);
    auto *produto = caption(QStringLiteral("Produto"), Panel5, 12);
    produto->setGeometry(8, 4, 120, 22);
    Edit2 = make<QLineEdit>("Edit2", Panel5);
    setPoints(Edit2, 20, true);
    Edit2->setGeometry(8, 28, 190, 44);
    SpeedButton1 = make<QToolButton>("SpeedButton1", Panel5);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setGeometry(202, 28, 44, 44);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    auto *pecas = caption(QStringLiteral("Peças (F3)"), Panel5, 12);
    pecas->setGeometry(262, 4, 120, 22);
    AdrockSpinEdit1 = make<QSpinBox>("AdrockSpinEdit1", Panel5);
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
    AdrockDateTimeEdit1->setGeometry(168, 112, 160, 34);
    cbDataFixa = make<QCheckBox>("cbDataFixa", Panel5);
    cbDataFixa->setGeometry(340, 119, 20, 20);
    lblFixar = make<QLabel>("lblFixar", Panel5);
    lblFixar->setText(QStringLiteral("&Fixar"));
    setPoints(lblFixar, 11, true);
    lblFixar->setGeometry(362, 117, 60, 24);
    lblDataImpressao->setBuddy(Checkbox_Data);
    lblFixar->setBuddy(cbDataFixa);
    return Panel5;
}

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
        g->addWidget(title, (i / 4) * 2, i % 4);
        g->addWidget(*t.value, (i / 4) * 2 + 1, i % 4);
        ++i;
    }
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
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox5, cbPesoPadraoVariavel, ndtPesoPadrao, CheckBox2, CheckBox1}) {
        setPoints(w, 10, true);
        options->addWidget(w);
    }
    ndtPesoPadrao->setMaximumWidth(90);
    column->addLayout(options);

    auto *confirm = new QVBoxLayout;
    BitBtn3 = make<QPushButton>("BitBtn3", PnlPesos);
    BitBtn3->setText(QStringLiteral("Imprimir (F5)"));
    BitBtn3->setToolTip(QStringLiteral("Confirma Impressão da Etiqueta"));
    BitBtn3->setMinimumSize(120, 56);
    BitBtn3->setFocusPolicy(Qt::NoFocus);
    setPoints(BitBtn3, 13, true);
    LedConfirma = make<QLabel>("LedConfirma", PnlPesos);
    LedConfirma->setFixedSize(18, 18);
    setLamp(LedConfirma, false, QColor(0, 200, 0));
    b_Liga = make<QToolButton>("b_Liga", PnlPesos);
    b_Liga->setCheckable(true);
    b_Liga->setText(QStringLiteral("Balança"));
    b_Liga->setFocusPolicy(Qt::NoFocus);
    b_Liga->hide();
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
    auto pair = [&](const QString &title, const char *name) {
        h->addWidget(caption(title, Panel9, 10, false));
        auto *v = make<QLabel>(name, Panel9);
        setPoints(v, 12, true);
        h->addWidget(v, 1);
        return v;
    };
    Label22 = pair(QStringLiteral("Lote"), "Label22");
    Label16 = make<QLabel>("Label16", Panel9);
    h->addWidget(Label16, 1);
    Label14 = pair(QStringLiteral("Usuário"), "Label14");
    Label15 = pair(QStringLiteral("Origem"), "Label15");
    l->addWidget(Panel9);

    gbRastreabilidadePc = make<QGroupBox>("gbRastreabilidadePc", centre);
    gbRastreabilidadePc->setTitle(QStringLiteral("Rastreabilidade Peças"));
    auto *g = new QHBoxLayout(gbRastreabilidadePc);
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
    click(Checkbox_Data, &TF_ImpressaoEtiquetas::Checkbox_DataClick);
    new ClickFilter(lblDataImpressao, [this] { guard(this, [this] { lblDataImpressaoClick(); }); });
    new ClickFilter(lblFixar, [this] { guard(this, [this] { lblFixarClick(); }); });
    connect(AdrockDateTimeEdit1, &QDateEdit::dateChanged, this,
            guarded(this, [this] { AdrockDateTimeEdit1PropertiesChange(); }));
    connect(cxDataAbateRep, &QDateEdit::dateChanged, this,
            guarded(this, [this] { AdrockDateTimeEdit1PropertiesChange(); }));
    onExit(AdrockDateTimeEdit1, [this] { AdrockDateTimeEdit1Exit(AdrockDateTimeEdit1); });
    onExit(cxDataAbateRep, [this] { AdrockDateTimeEdit1Exit(cxDataAbateRep); });
    connect(Timer1, &QTimer::timeout, this, guarded(this, [this] { Timer1Timer(); }));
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

// --- the current line ------------------------------------------------------------------------

QVariant TF_ImpressaoEtiquetas::linha(const QString &column) const
{
    return m_login ? m_login->linha(column) : QVariant();
}

QString TF_ImpressaoEtiquetas::letraLinha() const
{
    return m_login ? m_login->v_origem : QString();
}

int TF_ImpressaoEtiquetas::empresaLinha() const
{
    return m_login ? m_login->empresaLinha() : EmpresaAtual();
}

QVariant TF_ImpressaoEtiquetas::direitoFuncionario(const QString &column) const
{
    db::Query q;
    q.setSql(sql::DireitosFuncionario);
    q.setParam(QStringLiteral("usuario"), UsuarioAtual().toUpper());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(column);
}

void TF_ImpressaoEtiquetas::ligaLedConfirma(bool ligado)
{
    setLamp(LedConfirma, ligado, QColor(0, 200, 0));
}

void TF_ImpressaoEtiquetas::mostraSaldoProducao(bool visivel)
{
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_SaldoProducao)
            a->setVisible(visivel);
}

void TF_ImpressaoEtiquetas::setLampada(QLabel *lamp, bool on)
{
    setLamp(lamp, on, QColor(0, 200, 0));
}

void TF_ImpressaoEtiquetas::pintaCampo(QWidget *control, bool corJanela)
{
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base, corJanela ? QColor(Qt::white) : control->style()->standardPalette().color(QPalette::Button));
    control->setPalette(pal);
    control->setProperty("corJanela", corJanela);
}

void TF_ImpressaoEtiquetas::AjustaSeparadores(bool estacaoAberta)
{
    // The separators in force before the station opened come back when it closes.
    static QChar decimalAntes = QLatin1Char(','), milharAntes = QLatin1Char('.');
    static int abertas = 0;
    if (estacaoAberta) {
        if (abertas++ == 0) {
            decimalAntes = txt::formatSettings().decimalSeparator;
            milharAntes = txt::formatSettings().thousandSeparator;
        }
        txt::formatSettings().decimalSeparator = QLatin1Char('.');
        txt::formatSettings().thousandSeparator = QLatin1Char(',');
    } else if (abertas > 0 && --abertas == 0) {
        txt::formatSettings().decimalSeparator = decimalAntes;
        txt::formatSettings().thousandSeparator = milharAntes;
    }
}

// --- creation ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormCreate()
{
    // 1.
    TF_Single_Form5::FormCreate();
    // 2.
    limpaNaCriacao();
    // 3. The dialogs the station owns, the frame parser, the station message window.
    F_ImpressaoEtiquetasTara = new TF_ImpressaoEtiquetasTara(this);
    F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(this);
    F_ImpressaoEtiquetaQuantidade->codigoEmpresa = empresaLinha();
    F_ImpressaoEtiquetaQuantidade->marcaMultiplasEtiquetas = [this](bool on) { multiplas_etiquetas = on; };
    F_ImpressaoEtiquetaQuantidade->geradorExiste = [this] { return existeProcessoEtiqueta(); };
    F_ImpressaoEtiquetaQuantidade->geradorTerminou = [this] { return processoEtiquetaTerminado(); };
    F_ImpressaoEtiquetaQuantidade->imprimeEtiquetas = [this](int quantidade) { ImprimeEtiqueta(quantidade); };
    F_ImpressaoEtiquetaQuantidade->paraGerador = [this](bool aguardar) { PararProcessoEtiqueta(aguardar); };
    F_ImpressaoEtiquetaQuantidade->limpaGerador = [this] { LimpaProcessoEtiqueta(); };
    F_MensagemPadrao = new TF_MensagemPadrao(this);
    objBalanca = std::make_unique<TBalanca>();
    if (!TF_ImpressaoEtiquetasMensagem::installed()) {
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(nullptr);
        TF_ImpressaoEtiquetasMensagem::install(F_ImpressaoEtiquetasMensagem);
        ownsMessageWindow = true;
    }
    // 4.
    AjustaSeparadores(true);
    // 5.-6. The lot query texts and the production-stop window belong to their concerns.
}

// --- show ----------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormShow()
{
    // A show that stops (a missing parameter, a missing factory code) does not open the station.
    const bool opened = guard(this, [this] {
        // 1.
        TF_Single_Form5::FormShow();
        // 2.-4. The working state.
        reiniciaNaExibicao();
        gbRastreabilidadePc->hide();
        Label22->clear();
        Edit2->clear();
        AdrockDateTimeEdit1->setDate(DataHoraServidor().date());
        Label5->clear();
        Label14->setText(UsuarioAtual());
        // 5.
        for (QWidget *w : std::initializer_list<QWidget *>{Edit2, AdrockSpinEdit1}) {
            w->setEnabled(false);
            pintaCampo(w, false);
        }
        SpeedButton1->setEnabled(false);
        Checkbox_Data->setEnabled(false);
        cbDataFixa->setEnabled(false);
        // 6.
        const QVariant rendimento = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
        v_permite_data_abate_impres_etq =
            concedeDireito(ValorConfiguracao(QStringLiteral("permite_data_abate_impres_etq")));
        // 7. The login's current line in the station's list.
        if (m_login) {
            DBLookupComboBox2->clear();
            DBLookupComboBox2->addItems([this] {
                QStringList names;
                for (int i = 0; i < m_login->DBLookupComboBox2->count(); ++i)
                    names << m_login->DBLookupComboBox2->itemText(i);
                return names;
            }());
            DBLookupComboBox2->setCurrentIndex(m_login->Q_Linha.recNo());
            m_login->ConfiguraProcessos();
        }
        // 8.
        if (portaBalancaAberta())
            LimpaBufferBalanca();
        // 9.
        Q_Parametros.close();
        Q_Parametros.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_Parametros.open();
        Q_ParametrosAfterOpen();
        vHabilitado_UE = parametros.habilitadoUE == 1;
        // 10.-11. The terminal's scales.
        AbreListaBalancas();
        // 12.
        if (parametroPeriferico.TerminalSemPortaSerial != 0) {
            b_Liga->hide();
            parametrizado = false;
        } else {
            if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
                AbreLeitorCodigoBarras();
            b_Liga->setVisible(m_login && !m_login->arquivo_balanca.isEmpty());
            parametrizado = true;
            MontaListaBalancas();
        }
        const QString letra = letraLinha();
        // 13.
        if (replicar == 0 && letra != QLatin1String("D") && letra != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            setLamp(LedConfirma, false, QColor(0, 200, 0));
        }
        // 14. The origin.
        const QString origem = origemDaLetra(letra);
        if (!origem.isEmpty()) {
            Label15->setText(nomeDaOrigem(letra));
            Origem = origem;
            B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
            B_SegundaVia->setEnabled(true);
            B_UltimaEtiqueta->setEnabled(true);
            AplicaRegraEstorno();
            // 15.
            if (parametros.encontrado)
                tipo_movimento = parametros.producao;
        }
        // 16. The standard-weight box.
        CheckBox5->setEnabled(false);
        ndtPesoPadrao->hide();
        {
            db::Query q;
            q.setSql(sql::DireitosFuncionario);
            q.setParam(QStringLiteral("usuario"), UsuarioAtual().toUpper());
            q.open();
            if (!q.isEmpty())
                CheckBox5->setVisible(concedeDireito(q.field(QStringLiteral("UTILIZA_PESO_PADRAO"))));
        }
        // 17. The factory code printed on labels.
        vEmpresaEtiqueta = linha(QStringLiteral("CODIGO_FABRICA")).toString();
        Q_ParametroNumeroEtiqueta.close();
        Q_ParametroNumeroEtiqueta.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_ParametroNumeroEtiqueta.open();
        if (vEmpresaEtiqueta.isEmpty() && !Q_ParametroNumeroEtiqueta.isEmpty()
            && concedeDireito(Q_ParametroNumeroEtiqueta.field(QStringLiteral("IMPRIME_EMPRESA")))) {
            showError(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
            Abort();
        }
        // 18.
        AplicaRegraEstorno();
        // 19.
        AbreOrdemProducao();
        nomeTerminal = NomeEstacao();
        // 20.
        ConfiguraPainelLote();
        ReiniciaLotesAbate(0);
        // 21.
        edtEtiqueta->setEnabled(false);
        pintaCampo(edtEtiqueta, false);
        // 22.
        pnlParar->setVisible(parametros.utilizaControleParadas == 1);
        for (QAction *a : ToolBar2->actions())
            if (ToolBar2->widgetForAction(a) == pnlParar)
                a->setVisible(parametros.utilizaControleParadas == 1);
        if (parametros.utilizaControleParadas == 1)
            IniciaControleParadas();
        // 23.
        if (!pnlProcesso->isHidden()) {
            pbProgressoProcesso->setTextVisible(true);
            pbProgressoProcesso->setAlignment(Qt::AlignCenter);
            db::Query q;
            q.setSql(sql::TerminalPossuiProdutos);
            q.setParam(QStringLiteral("estacao"), nomeTerminal);
            q.open();
            cmbItens->setCurrentIndex(!q.isEmpty() && q.field(QStringLiteral("QUANTIDADE")).toInt() > 0 ? 1 : 0);
            atualizarGridProdutosProcessos();
        }
        // 24. ("Pesagem" / "Realizada" is centred in its panel.)
        // 25.
        PreparaTaraRecipiente();
        AtualizaBotaoPreEtiqueta();
        // 26. Statements commit by themselves; nothing is left open here.
        // 27.
        vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        AtualizaResumo();
        FormResize();
    });
    if (!opened)
        QMetaObject::invokeMethod(this, [this] { done(0); }, Qt::QueuedConnection);
}

void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen()
{
    parametros = leParametrosProducao(Q_Parametros);
    // 1.
    if (vazio(parametros.producao)) {
        showError(QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"));
        Abort();
    }
    // 2.-3.
    auto especie = [](const QVariant &tipo) {
        if (vazio(tipo))
            return QString();
        return BuscaValor(QStringLiteral("VORDA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                          QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), tipo.toString())
            .toString();
    };
    v_especieMovimento = especie(parametros.producao);
    v_especieReprocessamento = especie(parametros.reprocessamento);
    v_especieReclassificacao = especie(parametros.reclassificacao);
}

void TF_ImpressaoEtiquetas::AplicaRegraEstorno()
{
    QString tipo;
    if (m_login && m_login->Q_DireitosUsuarioEstorno.isActive() && !m_login->Q_DireitosUsuarioEstorno.isEmpty())
        tipo = m_login->Q_DireitosUsuarioEstorno.field(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).toString();
    const RegraEstorno r = regraEstorno(tipo);
    B_Estorno->setEnabled(r.estorno);
    b_EstornaUltimaEtiqueta->setEnabled(r.estornaUltima);
}

// --- command enabling ------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::ProdutoSomenteCodigoBarras()
{
    const bool somente = linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 0
                         && linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
    if (somente)
        Edit2->setReadOnly(parametroPeriferico.TipoLeitor == QLatin1String("S") || vUtilizaPrePesagem);
    else if (!vUtilizaPrePesagem)
        Edit2->setReadOnly(false);
    return somente;
}

void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(int situacao)
{
    if (situacao == 1) {
        AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
        Edit2->setEnabled(true);
        SpeedButton1->setEnabled(true);
        const bool pecas = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1 && !vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setEnabled(pecas);
        pintaCampo(AdrockSpinEdit1, pecas);
        BitBtn3->setEnabled(true);
        B_Lote->setEnabled(true);
        AplicaRegraEstorno();
        pintaCampo(Edit2, !ProdutoSomenteCodigoBarras());
        B_UltimaEtiqueta->setEnabled(true);
        AbortaProcesso = false;
    } else {
        Edit2->clear();
        AdrockSpinEdit1->setValue(0);
        Label5->clear();
        AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
        // The pieces first: a disabled product field hands the focus on, never to the pieces.
        AdrockSpinEdit1->setEnabled(false);
        Edit2->setEnabled(false);
        SpeedButton1->setEnabled(false);
        const QString letra = letraLinha();
        if (replicar == 0 && letra != QLatin1String("D") && letra != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            setLamp(LedConfirma, false, QColor(0, 200, 0));
        }
        B_Lote->setEnabled(false);
        B_Estorno->setEnabled(false);
        b_EstornaUltimaEtiqueta->setEnabled(false);
        pintaCampo(Edit2, false);
        pintaCampo(AdrockSpinEdit1, false);
        B_Producao->setEnabled(true);
        B_UltimaEtiqueta->setEnabled(false);
        edtEtiqueta->setEnabled(true);
        pintaCampo(edtEtiqueta, true);
        AbortaProcesso = true;
    }
}

void TF_ImpressaoEtiquetas::AjustaPesoPadrao(bool entradaProduto)
{
    // The product details arrive with product entry; until a product is loaded the
    // no-standard-weight branch applies.
    EntradaPesoPadrao e;
    e.usuarioUsaPesoPadrao = concedeDireito(direitoFuncionario(QStringLiteral("UTILIZA_PESO_PADRAO")));
    e.produtoCarregado = produtoCarregado();
    if (e.produtoCarregado) {
        e.permitePesoPadrao = Q_DetalhesProduto.field(QStringLiteral("permite_peso_padrao")).toInt();
        e.tipoPesoPadrao = Q_DetalhesProduto.field(QStringLiteral("tipo_peso_padrao")).toString();
    }
    e.loteSobra = loteSobra;
    e.leituraEtiquetaPorcionado = leituraEtiquetaPorcionado;
    e.protocoloPrix = parametroPeriferico.protocoloBalancaPrix == 1;
    e.entradaProduto = entradaProduto;
    e.produtoOuItemMudou = codigo_produto_new != codigo_produto_old || id_item_tabela_pcp_new != id_item_tabela_pcp_old;
    e.edit2Habilitado = Edit2->isEnabled();
    e.letra = letraLinha();
    const SaidaPesoPadrao s = ajustaPesoPadrao(e, parametros);
    auto apply = [](QCheckBox *box, const CaixaEstado &c) {
        if (c.marcado)
            box->setChecked(*c.marcado);
        box->setEnabled(c.habilitado);
        box->setVisible(c.visivel);
    };
    apply(CheckBox5, s.pesoPadrao);
    apply(CheckBox2, s.pesagemAutomatica);
    apply(CheckBox1, s.multiplasEtiquetas);
    apply(cbPesoPadraoVariavel, s.pesoPadraoVariavel);
}

// --- print date ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AjustaDataImpressao()
{
    // 1.
    gbRastreabilidadePc->setVisible(utilizaControlePC);
    // 2.
    permite_alterar_data_impressa = concedeDireito(direitoFuncionario(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")));
    // 3.-4.
    const bool liberada = dataImpressaoLiberada(letraLinha(), linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")),
                                                data_etiqueta_informada_op, permite_alterar_data_impressa,
                                                DataProducaoDataAbate, leituraEtiquetaPorcionado);
    Checkbox_Data->setEnabled(liberada);
    Checkbox_Data->setChecked(liberada);
    Checkbox_DataClick();
    // 5.
    if (leituraEtiquetaPorcionado) {
        AdrockDateTimeEdit1->setDate(etiquetaPorcionado.dataProducao.date());
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(true);
    } else if (DataProducaoDataAbate) {
        const QVariant abate = produtoCarregado() ? Q_DetalhesProduto.field(QStringLiteral("data_abate")) : QVariant();
        AdrockDateTimeEdit1->setDate(abate.isNull() ? DataHoraServidor().date() : abate.toDate());
    }
}

void TF_ImpressaoEtiquetas::AtualizaDataProducao()
{
    const QString letra = letraLinha();
    // 1.
    if (dataImpressaoTravada(letra, linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")))) {
        Checkbox_Data->setChecked(false);
        Checkbox_Data->setEnabled(false);
        Checkbox_Data->hide();
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(false);
        cbDataFixa->setEnabled(false);
        cbDataFixa->hide();
        lblFixar->hide();
        lblDataImpressao->move(lblDataImpressao->x(), 125);
    } else {
        cbDataFixa->setEnabled(Checkbox_Data->isEnabled());
        Checkbox_Data->show();
        cbDataFixa->show();
        lblFixar->show();
        lblDataImpressao->move(lblDataImpressao->x(), 117);
    }
    // 2.
    Q_Parametros.close();
    Q_Parametros.setParam(QStringLiteral("codigo_empresa"), m_login && m_login->linha(QStringLiteral("CODIGO_EMPRESA")).isValid()
                                                                ? empresaLinha() : EmpresaAtual());
    Q_Parametros.open();
    parametros = leParametrosProducao(Q_Parametros);
    // 3. The loaded product's own dates.
    DatasProduto produto;
    if (produtoCarregado()) {
        produto.dataProducao = Q_DetalhesProduto.field(QStringLiteral("data_producao"));
        produto.dataEtiqueta = Q_DetalhesProduto.field(QStringLiteral("data_etiqueta"));
        produto.dataAbate = Q_DetalhesProduto.field(QStringLiteral("data_abate"));
    }
    const QDate dia = dataProducaoEmVigor(letra, diaProducao(DataHoraServidor(), parametros.horaInicioDia,
                                                             parametros.horaTransacao), produto);
    data_producao = dia;
    // 4.
    if (!cbDataFixa->isChecked())
        AdrockDateTimeEdit1->setDate(dataImpressao(letra, dia, produto, DataProducaoDataAbate));
    // 5.
    p_data = AdrockDateTimeEdit1->date();
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick()
{
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    cbDataFixa->setEnabled(Checkbox_Data->isChecked());
}

void TF_ImpressaoEtiquetas::lblDataImpressaoClick()
{
    if (Checkbox_Data->isEnabled() && Checkbox_Data->isVisible()) {
        Checkbox_Data->setChecked(!Checkbox_Data->isChecked());
        Checkbox_DataClick();
    }
}

void TF_ImpressaoEtiquetas::lblFixarClick()
{
    if (cbDataFixa->isEnabled() && cbDataFixa->isVisible())
        cbDataFixa->setChecked(!cbDataFixa->isChecked());
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange()
{
    pesagemAtiva = false;
    if (portaBalancaAberta())
        LimpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Exit(QDateEdit *)
{
    if (!m_login || m_login->arquivo_balanca.isEmpty()) {
        pesagemAtiva = true;
        LimpaBufferBalanca();
    }
    // Both date fields test the print date.
    const QDateTime servidor = DataHoraServidor();
    if (dataPosteriorAoServidor(AdrockDateTimeEdit1->date(), servidor)) {
        showError(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
        const QSignalBlocker block(AdrockDateTimeEdit1);
        AdrockDateTimeEdit1->setDate(servidor.date());
        Abort();
    }
}

// --- lamp, resizing, closing -----------------------------------------------------------------

void TF_ImpressaoEtiquetas::Timer1Timer()
{
    setLamp(StatusBalanca, portaBalancaAberta() || clienteBalancaAtivo(), QColor(0, 200, 0));
    vigiaConexaoBalanca();
}

void TF_ImpressaoEtiquetas::mostraConfirmavel(bool confirmavel)
{
    setLamp(LedConfirma, confirmavel, QColor(0, 200, 0));
    BitBtn3->setEnabled(confirmavel);
}

void TF_ImpressaoEtiquetas::FormResize()
{
    const int rows = linhasListaProdutos(ctrlProdutos->height());
    ctrlProdutos->setProperty("linhasVisiveis", rows);
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    if (ctrlProdutos)
        FormResize();
}

void TF_ImpressaoEtiquetas::FormClose()
{
    pesagemAtiva = false;
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FechaLeitorCodigoBarras();
}

void TF_ImpressaoEtiquetas::closeEvent(QCloseEvent *event)
{
    guard(this, [this] { FormClose(); });
    TF_Single_Form5::closeEvent(event);
}

void TF_ImpressaoEtiquetas::FormDestroy()
{
    TF_Single_Form5::FormDestroy();
    // A label job still refreshing this window ends before the window goes.
    AguardaProcessoEtiqueta();
    Timer1->stop();
    delete F_ImpressaoEtiquetasTara.data();
    delete F_ImpressaoEtiquetaQuantidade.data();
    delete F_MensagemPadrao.data();
    if (ownsMessageWindow) {
        TF_ImpressaoEtiquetasMensagem::install(nullptr);
        delete F_ImpressaoEtiquetasMensagem.data();
    }
    objBalanca.reset();
    FechaListaBalancas();
    AjustaSeparadores(false);
}

} // namespace station
