#pragma once
// TF_ProcessarContabilizacaoInconsistencia ("Inconsistências Contábeis"): the list of the
// accounting inconsistencies of a failed online accounting, with its printed report
// ("&Imprime"). Created by the error window for one accounting error.

#include "db/query.h"
#include "errors/inconsistency_report.h"
#include "forms/single_form.h"

class QPrinter;
class QTableView;
class QToolButton;

namespace db {
class ResultModel;
}

namespace station {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(
        QWidget *parent = nullptr, const QString &connectionName = QStringLiteral("Data_Base"));
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query Q_Inconsistencia;
    QTableView *DBGrid1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    InconsistencyReport Relatorio;

    void FormCreate() override;
    // Opens Q_Inconsistencia and shows its rows in the grid.
    void openQuery();
    // "&Imprime": asks for the printer (a system printer or a PDF file) and prints.
    void B_ImprimeClick();
    // Prints the report on `printer`; returns the number of pages.
    int ImprimeRelatorio(QPrinter &printer);
    void RelatorioBeforePrint();

private:
    void loadReportRows();

    db::ResultModel *m_model = nullptr;
    QString m_connectionName;
};

} // namespace station
