// The graphics-package windows: the port dialog and "PORT.INI", the package dialog with the
// packages the order's layouts need, and the send dialog with its log and statuses.

#include "dialogs/grf_dialog.h"
#include "dialogs/grf_port_dialog.h"
#include "dialogs/grf_send_dialog.h"
#include "labels/label_fixture.h"
#include "platform/pty_pair.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace station;

namespace {

// Reads the column 0 check box of every row as 1 for checked and 0 otherwise, so a grid's
// selection compares as one list.
QList<int> checks(QTableWidget *grid)
{
    QList<int> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, 0)->checkState() == Qt::Checked ? 1 : 0);
    return out;
}

// Writes PORT.INI in the current directory, replacing any earlier content; QVERIFY ends the
// calling check if the file cannot be opened.
void writePortFile(const QByteArray &text)
{
    QFile f(QDir::current().filePath("PORT.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

class GrfDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<labeltest::LabelDatabase> m_db;
    // Working directory for the whole case, so PORT.INI read and written by the dialogs stays
    // inside it.
    QTemporaryDir m_dir;
    QString m_oldCwd;

private slots:
    void initTestCase()
    {
        m_oldCwd = QDir::currentPath();
        // The dialogs use PORT.INI from the current directory, so the case moves into the
        // temporary directory and cleanupTestCase moves back.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void init()
    {
        // Removing PORT.INI means each test starts with no port unless it writes one.
        QFile::remove(m_dir.filePath("PORT.INI"));
        m_db = std::make_unique<labeltest::LabelDatabase>();
        for (int id : {60, 61, 62})
            m_db->layout(id, "SELECT 1 AS n FROM dual", 1, 1, "x");
        // Order 70 has one item that uses layouts 60 and 61, both of which need package 1 and its
        // two files; layout 62 needs package 3, and package 2 has no files.
        m_db->exec(R"(
            insert into vorda_mat.material (codigo_material, descricao) values (1, 'Material');
            insert into vorda_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) values (1, 1001, 'Picanha', 1);
            insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) values (1, 1, 'Linha', 'D');
            insert into vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao) values (70, 1, 'Ordem');
            insert into vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_layout_exp,
                   id_layout_exp_secundario) values (701, 70, 1, 60, 61);
            insert into vorda_pcp.pacote_grf (id_pacote_grf, descricao) values (1, 'Logotipo'), (2, 'Selo'), (3, 'Outro');
            insert into vorda_pcp.arquivos_grf (id_arquivos_grf, id_pacote_grf, nome_arquivo, arquivo) values
              (11, 1, 'LOGO.GRF', '~DGR:LOGO.GRF,2,1,FFFF'), (12, 1, 'LOGO2.GRF', '~DGR:LOGO2.GRF,2,1,0000'),
              (31, 3, 'OUTRO.GRF', 'x');
            insert into vorda_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) values (60, 1), (61, 1), (62, 3);
        )");
    }
    void cleanup() { m_db.reset(); }

    void portDialogKeepsThePort()
    {
        // The file holds one line: [PORTA] followed by the port name.
        writePortFile("[PORTA] LPT2");
        testsupport::ScriptedPrompts prompts;
        std::unique_ptr<TF_PortaImpressao> w(createForm<TF_PortaImpressao>());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Porta Impressão"));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("LPT2"));
        QCOMPARE(w->ComboBox1->count(), 11);
        testsupport::saveScreenshot(w.get(), "labels_grf_port_dialog");

        // An empty port gives exactly one error prompt and keeps the dialog open.
        w->ComboBox1->setEditText(QString());
        w->b_OK->click();
        QCOMPARE(prompts.count(PromptStyle::Error), 1);
        QCOMPARE(prompts.last().text, QStringLiteral("A porta de impressão não foi selecionada!"));
        QVERIFY(w->isVisible());

        // A valid port accepts the dialog and rewrites PORT.INI in the same one-line form.
        w->ComboBox1->setCurrentText(QStringLiteral("COM3"));
        w->b_OK->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QFile f(m_dir.filePath("PORT.INI"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[PORTA] COM3"));
    }

    void packageDialogSelectsWhatTheLayoutsNeed()
    {
        QVector<labels::GrfOrderItem> items;
        // Order 70's items are loaded and their layouts passed to listarLayoutsGrf before the
        // dialog is created; the dialog then lists layouts 60 and 61 and pre-checks package 1.
        QVERIFY(labels::carregarGrfVisivel(70, items));
        labels::listarLayoutsGrf(items);
        std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF> w(createForm<TF_ImpressaoEtiquetaInternaGRF>());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Selecionar Pacotes GRF"));
        QVERIFY(w->btnConfirmar->isEnabled());
        QCOMPARE(w->PageControl1->currentWidget(), w->TabPacotes);
        // Package 1 is needed by both layouts of the item; 3 by no listed layout.
        QCOMPARE(checks(w->GridPacotes), (QList<int>{1, 0, 0}));
        QCOMPARE(w->GridLayouts->rowCount(), 2);
        QCOMPARE(w->GridLayouts->item(1, 0)->text(), QStringLiteral("61"));
        QCOMPARE(w->GridLayouts->item(1, 1)->text(), QStringLiteral("Layout 61"));
        testsupport::saveScreenshot(w.get(), "labels_grf_package_dialog");

        // Inverting flips each box, and the select-all and clear-all buttons then set every box at
        // once.
        w->b_InverterSelecao->click();
        QCOMPARE(checks(w->GridPacotes), (QList<int>{0, 1, 1}));
        w->b_SelecionarTodos->click();
        QCOMPARE(checks(w->GridPacotes), (QList<int>{1, 1, 1}));
        w->b_DesmarcarTodos->click();
        QCOMPARE(checks(w->GridPacotes), (QList<int>{0, 0, 0}));
        // A check box changed in the grid is taken at once.
        w->GridPacotes->item(2, 0)->setCheckState(Qt::Checked);
        QCOMPARE(w->Q_Grf[2].selecionado, 1);

        w->B_Sair->click();
        // Leaving by B_Sair leaves no rows under key 99 in clausula_in.
        QCOMPARE(m_db->scalar("select count(*) from vorda.clausula_in where chave = 99").toInt(), 0);
    }

    void filesNeedAPortAndAPackageWithFiles()
    {
        // With an empty layout list nothing is pre-checked, so the test checks every package by
        // hand.
        labels::listarLayoutsGrf({});
        testsupport::ScriptedPrompts prompts;
        std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF> w(createForm<TF_ImpressaoEtiquetaInternaGRF>());
        w->show();
        w->b_SelecionarTodos->click();
        // No PORT.INI exists yet, so confirming stops at the missing-port error.
        w->btnConfirmar->click();
        QCOMPARE(prompts.last().style, PromptStyle::Error);
        QCOMPARE(prompts.last().text, QStringLiteral("A porta de impressão não foi selecionada!"));

        writePortFile("[PORTA] LPT1");
        w->b_DesmarcarTodos->click();
        // Row 1 is package 2, which has no files.
        w->GridPacotes->item(1, 0)->setCheckState(Qt::Checked);   // a package without files
        w->btnConfirmar->click();
        QCOMPARE(prompts.last().style, PromptStyle::Warning);
        QCOMPARE(prompts.last().text, QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        // Exactly two prompts in all, one for each confirm.
        QCOMPARE(prompts.count(), 2);
    }

    void sendingFromThePackageDialog()
    {
        // The slave side of a pseudo-terminal is written as the port, so whatever the send dialog
        // writes can be read back from the other side.
        testsupport::PtyPair pty;
        writePortFile("[PORTA] " + pty.slavePath().toLocal8Bit());
        QVector<labels::GrfOrderItem> items;
        QVERIFY(labels::carregarGrfVisivel(70, items));
        testsupport::ScriptedPrompts prompts;
        testsupport::ModalHelper modal;
        // Each queued callback runs when the next modal dialog of that type opens; the send
        // callback is queued from inside the package callback because the send dialog opens only
        // after the package dialog is confirmed.
        modal.next<TF_ImpressaoEtiquetaInternaGRF>([&](TF_ImpressaoEtiquetaInternaGRF *packages) {
            QCOMPARE(checks(packages->GridPacotes), (QList<int>{1, 0, 0}));
            modal.next<TF_ImpressaoEtiquetaInternaGRF_Enviar>([&](TF_ImpressaoEtiquetaInternaGRF_Enviar *send) {
                QCOMPARE(send->windowTitle(), QStringLiteral("Selecionar Arquivos"));
                QCOMPARE(send->sPorta, pty.slavePath());
                QCOMPARE(send->GridArquivos->rowCount(), 2);
                // Unchecking row 1 leaves only LOGO.GRF to send.
                send->GridArquivos->item(1, 0)->setCheckState(Qt::Unchecked);
                send->btnConfirmar->click();
                QCOMPARE(send->Memo1->toPlainText(), QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"));
                QCOMPARE(send->GridArquivos->item(0, 5 - 1)->text(), QStringLiteral("Enviado com sucesso!"));
                // A sent file has its box cleared, so the next confirm finds nothing checked.
                QCOMPARE(send->GridArquivos->item(0, 0)->checkState(), Qt::Unchecked);
                QCOMPARE(prompts.last().style, PromptStyle::Information);
                QCOMPARE(prompts.last().text, QStringLiteral("Procedimento de Envio concluído!"));
                testsupport::saveScreenshot(send, "labels_grf_send_dialog");

                // Nothing checked any more.
                send->btnConfirmar->click();
                QCOMPARE(prompts.last().text, QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
                // The log is left empty after the second confirm, which sent nothing.
                QVERIFY(send->Memo1->toPlainText().isEmpty());
                send->B_Sair->click();
            });
            packages->btnConfirmar->click();
            packages->B_Sair->click();
        });
        // Opens the package dialog modally and returns once the callbacks have closed it; allDone
        // then reports any callback that never ran.
        btnCarregarGRFClick(nullptr, items);
        QVERIFY2(modal.allDone(), qPrintable(modal.report()));
        QByteArray got;
        // Bytes may arrive in pieces, so chunks are added up until they match LOGO.GRF's stored
        // content exactly, for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.received(100)) == QByteArray("~DGR:LOGO.GRF,2,1,FFFF"), 10000);
        // One row in arquivos_grf_impressao for the one file sent.
        QCOMPARE(m_db->scalar("select count(*) from vorda_pcp.arquivos_grf_impressao").toInt(), 1);
        QCOMPARE(m_db->scalar("select count(*) from vorda.clausula_in where chave = 99").toInt(), 0);
    }

    void genericPortFailsEveryFile()
    {
        // Package 1's files are listed directly, without going through the package dialog.
        QVector<labels::GrfFile> files = labels::arquivosGrf({{1, 1, QStringLiteral("Logotipo")}});
        testsupport::ScriptedPrompts prompts;
        std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF_Enviar> w(createForm<TF_ImpressaoEtiquetaInternaGRF_Enviar>(files));
        // With GENERIC as the port every file fails: each gets a FALHA log line, Falhou in column
        // 4 and an error prompt, a closing warning follows, and no send is recorded.
        w->sPorta = QStringLiteral("GENERIC");
        w->show();
        w->btnConfirmar->click();
        QCOMPARE(w->Memo1->toPlainText(),
                 QStringLiteral("FALHA: Porta inválida! (GENERIC). Arquivo LOGO.GRF\nFALHA: Porta inválida! (GENERIC). Arquivo LOGO2.GRF"));
        QCOMPARE(w->GridArquivos->item(0, 4)->text(), QStringLiteral("Falhou"));
        QCOMPARE(w->GridArquivos->item(1, 4)->text(), QStringLiteral("Falhou"));
        QCOMPARE(prompts.count(PromptStyle::Error), 2);
        QCOMPARE(prompts.last().style, PromptStyle::Warning);
        QCOMPARE(prompts.last().text, QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
        QCOMPARE(m_db->scalar("select count(*) from vorda_pcp.arquivos_grf_impressao").toInt(), 0);
    }
};

QTEST_MAIN(GrfDialogsTest)
#include "labels_grf_dialogs_test.moc"
