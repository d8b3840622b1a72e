/*
 * Shows the accounting inconsistency rows from one SQL query in a read-only grid and prints them
 * as a report. The constructor builds the print button, the query text, the grid with its model,
 * and hooks the report's beforePrint. FormCreate fills the company name and period strings, which
 * RelatorioBeforePrint later copies into the report header. openQuery loads the query result into
 * the grid. The print path (B_ImprimeClick, ImprimeRelatorio, loadReportRows) rebuilds the report
 * rows from that same result, so the query must be opened before printing.
 */
#include "errors/inconsistency_window.h"

#include "core/text.h"
#include "db/result_model.h"
#include "db/u_vorda.h"
#include "forms/guard.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    QWidget *parent, const QString &connectionName)
    : TF_Single_Form5(parent), Q_Inconsistencia(connectionName), m_connectionName(connectionName)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(900, 480);

    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    // The click runs through guarded(), so an error while printing is reported instead of leaving
    // the Qt event loop.
    connect(B_Imprime, &QToolButton::clicked, this, guarded(this, [this] { B_ImprimeClick(); }));

    // The grid shows DESCRICAO, which is the error text cut to its first 250 characters, while the
    // report reads the full DESCRICAO_ERRO column.
    Q_Inconsistencia.setSql(QStringLiteral(
        "SELECT i.*, substr(i.descricao_erro, 1, 250) descricao\n"
        "  FROM vorda_fis.inconsistencia_contabilizacao i\n"
        " ORDER BY i.data, i.especie"));

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new QTableView(clientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new db::ResultModel(this);
    // Only these six result columns appear in the grid; the other columns of i.* stay in the
    // result, where loadReportRows reads DESCRICAO_ERRO.
    m_model->setVisibleColumns({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"),
                                QStringLiteral("CHAVE"), QStringLiteral("ESPECIE"),
                                QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO")});
    m_model->setTitle(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"));
    m_model->setTitle(QStringLiteral("DATA"), QStringLiteral("Data"));
    m_model->setTitle(QStringLiteral("CHAVE"), QStringLiteral("Chave"));
    m_model->setTitle(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"));
    m_model->setTitle(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"));
    m_model->setTitle(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    m_model->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy hh:nn"));
    DBGrid1->setModel(m_model);
    layout->addWidget(DBGrid1);

    // The report calls this before printing, so its header takes the company and period strings
    // that FormCreate set.
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    Q_Inconsistencia.close();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // Both ends of the period are the server's current date, not the workstation's, so the header
    // shows a single-day period.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual(m_connectionName), m_connectionName);
    const QString today = txt::dateToStr(DataHoraServidor(m_connectionName).date());
    sPeriodoContabil = today + QStringLiteral(" a ") + today;
}

void TF_ProcessarContabilizacaoInconsistencia::openQuery()
{
    Q_Inconsistencia.close();
    // The grid is emptied before reopening, so if open() throws it shows no rows rather than the
    // previous result.
    m_model->setResult(db::Result());
    Q_Inconsistencia.open();
    m_model->setResult(Q_Inconsistencia.result());
    // Column widths follow the newly loaded contents on each reload.
    DBGrid1->resizeColumnsToContents();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    Relatorio.empresa = sEmpresaContabil;
    Relatorio.periodo = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::loadReportRows()
{
    // Clearing first keeps repeated prints from adding the same rows again.
    Relatorio.rows.clear();
    const db::Result &r = Q_Inconsistencia.result();
    // Formats one cell by its column's kind, as the grid does; DATA gets the same display format
    // as the grid's DATA column.
    auto text = [&](int row, const char *column) {
        const QVariant v = r.value(row, QString::fromLatin1(column));
        return db::ResultModel::displayText(v, r.columns().at(r.columnIndex(QString::fromLatin1(column))).kind,
                                            QString::fromLatin1(column) == QLatin1String("DATA")
                                                ? QStringLiteral("dd/mm/yyyy hh:nn") : QString());
    };
    for (int i = 0; i < r.rowCount(); ++i) {
        InconsistencyReport::Row row;
        row.empresa = text(i, "CODIGO_EMPRESA");
        row.especie = text(i, "ESPECIE");
        row.documento = text(i, "DOCUMENTO");
        row.descricao = text(i, "DESCRICAO_ERRO");
        row.data = text(i, "DATA");
        row.chave = text(i, "CHAVE");
        Relatorio.rows << row;
    }
}

int TF_ProcessarContabilizacaoInconsistencia::ImprimeRelatorio(QPrinter &printer)
{
    // Rows are rebuilt on every print, so the report matches the query's current result.
    loadReportRows();
    return Relatorio.print(printer);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(InconsistencyReport::kTitle);
    printer.setOutputFileName(QString());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ImprimeRelatorio(printer);
}

} // namespace station
