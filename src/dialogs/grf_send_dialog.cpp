/*
 * Lists the files it is given by reference, one checkable row each, and writes check changes
 * straight into that list, so the caller's Q_GrfItem keeps them. "&Enviar" refuses when nothing is
 * checked. Otherwise it calls labels::enviarArquivosGrf with sPorta, which appends to a log and
 * calls back with each finished file's index. The callback shows the new log lines, redraws that
 * row and lets the window repaint, so progress is visible during the send. The failure count then
 * picks the closing message.
 */
#include "dialogs/grf_send_dialog.h"

#include "core/prompts.h"
#include "forms/guard.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

// Only a reference is stored, so the caller's list must outlive this dialog.
TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(QVector<labels::GrfFile> &files, QWidget *parent)
    : TF_Single_Form5(parent), m_files(files)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    resize(720, 460);
    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                                 QStringLiteral("Envia .GRF para a Impressora"));
    connect(btnConfirmar, &QToolButton::clicked, this, guarded(this, [this] { btnConfirmarClick(); }));

    auto *layout = new QVBoxLayout(clientArea());
    GridArquivos = new QTableWidget(clientArea());
    GridArquivos->setObjectName(QStringLiteral("GridArquivos"));
    GridArquivos->setColumnCount(5);
    GridArquivos->setHorizontalHeaderLabels({QString(), QStringLiteral("Arquivo GRF"), QStringLiteral("ID"),
                                             QStringLiteral("Pacote"), QStringLiteral("Status")});
    GridArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridArquivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridArquivos->verticalHeader()->setVisible(false);
    GridArquivos->horizontalHeader()->setStretchLastSection(true);
    connect(GridArquivos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0 && item->row() < m_files.size())
            m_files[item->row()].selecionado = item->checkState() == Qt::Checked ? 1 : 0;
    });
    layout->addWidget(GridArquivos, 3);
    Memo1 = new QPlainTextEdit(clientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    // The list is complete at construction, so the grid is filled here rather than on show.
    showFiles();
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::showFile(int r)
{
    // Signals are blocked so that setting the check state does not fire itemChanged and write the
    // value back into m_files.
    const QSignalBlocker block(GridArquivos);
    const labels::GrfFile &f = m_files[r];
    auto *check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(f.selecionado == 1 ? Qt::Checked : Qt::Unchecked);
    GridArquivos->setItem(r, 0, check);
    // The status is trimmed only for display; the stored value keeps its spaces.
    const QStringList texts{f.nomeArquivo, f.idArquivosGrf.toString(), f.descricaoPacote, f.status.trimmed()};
    for (int c = 0; c < texts.size(); ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GridArquivos->setItem(r, c + 1, item);
    }
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::showFiles()
{
    // The row count is set first because showFile writes into row r, which must already exist.
    GridArquivos->setRowCount(int(m_files.size()));
    for (int r = 0; r < m_files.size(); ++r)
        showFile(r);
    GridArquivos->resizeColumnsToContents();
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick()
{
    Memo1->clear();
    bool any = false;
    // Only the value 1 counts as checked, the same rule showFile uses for the check box.
    for (const auto &f : m_files)
        any = any || f.selecionado == 1;
    if (!any) {
        showWarning(QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
        return;
    }
    QStringList log;
    // Index of the first log line not yet shown, shared by the callback and the final loop, so
    // each line is appended once. For example, with 3 lines after the first file, shown becomes 3;
    // two more lines later append indices 3 and 4.
    qsizetype shown = 0;
    const int failures = labels::enviarArquivosGrf(m_files, sPorta, log, QStringLiteral("Data_Base"), [&](int index) {
        // Each file's outcome as soon as it is known.
        for (; shown < log.size(); ++shown)
            Memo1->appendPlainText(log[shown]);
        showFile(index);
        GridArquivos->selectRow(index);
        // Repaints and timers run, but clicks and keys are held back, so the user cannot act on
        // the dialog in the middle of a send.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    for (; shown < log.size(); ++shown)
        Memo1->appendPlainText(log[shown]);
    // The selection is moved back to the top once the per-file selection has walked down the list.
    if (!m_files.isEmpty())
        GridArquivos->selectRow(0);
    if (failures > 0)
        showWarning(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
    else
        showInformation(QStringLiteral("Procedimento de Envio concluído!"));
}

} // namespace station
