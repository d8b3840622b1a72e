/*
 * Shows the graphics packages and the layouts in use in two tabs, and starts the send of the
 * chosen packages' files. FormShow loads both lists through the labels module, checks the packages
 * the listed layouts need, and fills the grids. Q_Grf in memory is the source of truth: the
 * package grid only mirrors it, and check-box changes are written back through itemChanged.
 * "&Arquivos" empties the packages value list, requires a saved port, builds Q_GrfItem from the
 * selection and hands it by reference to the send dialog. Leaving empties the layouts value list.
 */
#include "dialogs/grf_dialog.h"

#include "core/prompts.h"
#include "db/u_vorda.h"
#include "dialogs/grf_port_dialog.h"
#include "dialogs/grf_send_dialog.h"
#include "forms/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace station {

namespace {

// The column count follows the title list. Rows are selected whole. NoEditTriggers stops text
// editing, but user-checkable items still toggle on a click.
QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &titles)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Without ItemIsEditable or ItemIsUserCheckable, the cell can be selected but never changed by the
// user.
QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
    setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
    resize(560, 420);
    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                                 QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = addToolButton(QStringLiteral("btnPorta"), QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"));
    connect(btnConfirmar, &QToolButton::clicked, this, guarded(this, [this] { btnConfirmarClick(); }));
    connect(btnPorta, &QToolButton::clicked, this, guarded(this, [this] { btnPortaClick(); }));

    auto *layout = new QVBoxLayout(clientArea());
    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    TabPacotes = new QWidget(PageControl1);
    TabPacotes->setObjectName(QStringLiteral("TabPacotes"));
    auto *pacotes = new QVBoxLayout(TabPacotes);
    GridPacotes = makeGrid(TabPacotes, QStringLiteral("GridPacotes"),
                           {QString(), QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")});
    pacotes->addWidget(GridPacotes);
    // The check box is posted as soon as it changes.
    connect(GridPacotes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Row r always mirrors Q_Grf[r], because showPackages fills the rows in vector order. The
        // bound check keeps a row beyond the vector from indexing past it.
        if (item->column() == 0 && item->row() < Q_Grf.size())
            Q_Grf[item->row()].selecionado = item->checkState() == Qt::Checked ? 1 : 0;
    });
    auto *buttons = new QHBoxLayout;
    // Captures the button row by reference, so each tool button made here lands in the same
    // horizontal layout under the grid.
    const auto button = [&](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(TabPacotes);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    b_SelecionarTodos = button(QStringLiteral("b_SelecionarTodos"), QStringLiteral("☑"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = button(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("☐"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = button(QStringLiteral("b_InverterSelecao"), QStringLiteral("⇄"), QStringLiteral("Inverter Seleção"));
    buttons->addStretch();
    pacotes->addLayout(buttons);
    connect(b_SelecionarTodos, &QToolButton::clicked, this, guarded(this, [this] { b_SelecionarTodosClick(); }));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, guarded(this, [this] { b_DesmarcarTodosClick(); }));
    connect(b_InverterSelecao, &QToolButton::clicked, this, guarded(this, [this] { b_InverterSelecaoClick(); }));
    PageControl1->addTab(TabPacotes, QStringLiteral("Pacotes"));

    TabLayouts = new QWidget(PageControl1);
    TabLayouts->setObjectName(QStringLiteral("TabLayouts"));
    auto *layouts = new QVBoxLayout(TabLayouts);
    GridLayouts = makeGrid(TabLayouts, QStringLiteral("GridLayouts"), {QStringLiteral("Código"), QStringLiteral("Descrição")});
    layouts->addWidget(GridLayouts);
    PageControl1->addTab(TabLayouts, QStringLiteral("Layouts Utilizados"));
}

void TF_ImpressaoEtiquetaInternaGRF::showPackages()
{
    // Blocking signals keeps the setCheckState calls below from firing itemChanged and writing the
    // values back into Q_Grf while it is being read.
    const QSignalBlocker block(GridPacotes);
    GridPacotes->setRowCount(int(Q_Grf.size()));
    for (int r = 0; r < Q_Grf.size(); ++r) {
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Only the value 1 shows as checked; 0 or any other value shows unchecked.
        check->setCheckState(Q_Grf[r].selecionado == 1 ? Qt::Checked : Qt::Unchecked);
        GridPacotes->setItem(r, 0, check);
        GridPacotes->setItem(r, 1, readOnly(Q_Grf[r].idPacoteGrf.toString()));
        GridPacotes->setItem(r, 2, readOnly(Q_Grf[r].descricao));
    }
    GridPacotes->resizeColumnsToContents();
}

void TF_ImpressaoEtiquetaInternaGRF::FormShow()
{
    TF_Single_Form5::FormShow();
    // The packages are selected before showPackages runs, so the grid opens with the needed ones
    // already checked.
    Q_Grf = labels::pacotesGrf();
    Q_Layout = labels::layoutsGrf();
    // With no packages there is nothing to send, so "&Arquivos" stays disabled.
    btnConfirmar->setEnabled(!Q_Grf.isEmpty());
    labels::selecionarNecessarios(Q_Grf, labels::pacotesNecessarios());
    showPackages();
    GridLayouts->setRowCount(int(Q_Layout.size()));
    for (int r = 0; r < Q_Layout.size(); ++r) {
        GridLayouts->setItem(r, 0, readOnly(Q_Layout[r].idLayoutExp.toString()));
        GridLayouts->setItem(r, 1, readOnly(Q_Layout[r].descricao));
    }
    // The dialog always opens on the packages tab, whichever tab was current before.
    PageControl1->setCurrentWidget(TabPacotes);
}

void TF_ImpressaoEtiquetaInternaGRF::b_SelecionarTodosClick()
{
    // The vector changes first and the grid is redrawn from it, because the grid is only a view of
    // Q_Grf.
    for (auto &p : Q_Grf)
        p.selecionado = 1;
    showPackages();
}

void TF_ImpressaoEtiquetaInternaGRF::b_DesmarcarTodosClick()
{
    for (auto &p : Q_Grf)
        p.selecionado = 0;
    showPackages();
}

void TF_ImpressaoEtiquetaInternaGRF::b_InverterSelecaoClick()
{
    for (auto &p : Q_Grf)
        p.selecionado = p.selecionado == 0 ? 1 : 0;
    showPackages();
}

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick()
{
    // The result of exec is ignored. The port is read again from storage when "&Arquivos" is
    // pressed, so a cancelled choice changes nothing.
    std::unique_ptr<TF_PortaImpressao> dialog(createForm<TF_PortaImpressao>(this));
    dialog->exec();
}

void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick()
{
    // The list is emptied before any check, so it is cleared even when the port check below stops
    // the send.
    ApagaClausulaIn(labels::kChavePacotesGrf);
    QString port;
    if (!labels::readGrfPort(port)) {
        showError(QStringLiteral("A porta de impressão não foi selecionada!"));
        return;
    }
    // Rebuilt on every click from the current selection. It is kept in a member because the send
    // dialog holds a reference to it and writes selection and status into it.
    Q_GrfItem = labels::arquivosGrf(Q_Grf);
    if (Q_GrfItem.isEmpty()) {
        showWarning(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        return;
    }
    std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF_Enviar> dialog(
        createForm<TF_ImpressaoEtiquetaInternaGRF_Enviar>(Q_GrfItem, this));
    // Set after construction and before exec; the send dialog reads it only when "&Enviar" is
    // pressed.
    dialog->sPorta = port;
    dialog->exec();
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick()
{
    // Empties the layouts value list that btnCarregarGRFClick filled through listarLayoutsGrf.
    ApagaClausulaIn(labels::kChaveLayoutsGrf);
    close();
}

void btnCarregarGRFClick(QWidget *parent, const QVector<labels::GrfOrderItem> &Q_GRF)
{
    std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF> dialog(createForm<TF_ImpressaoEtiquetaInternaGRF>(parent));
    // Runs after the dialog is created but before exec, so anything the dialog reads once shown
    // already includes the order's layouts.
    labels::listarLayoutsGrf(Q_GRF);
    dialog->exec();
}

} // namespace station
