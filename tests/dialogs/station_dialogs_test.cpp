// The station's small dialogs: the lot window's validation and closing, the quantity limit and
// the station message window's answers.

#include "core/prompts.h"
#include "dialogs/lot_dialog.h"
#include "dialogs/quantity_dialog.h"
#include "dialogs/station_message_window.h"
#include "forms/modal_result.h"
#include "forms/num_edit.h"
#include "station/plant_fixture.h"
#include "rules/station_rules.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace station;
using testsupport::showActive;

namespace {
const QString kRole = QStringLiteral("dialogo_operador");
const QString kPassword = QStringLiteral("lote42");
}

// Drives three station dialogs through their own widgets and callbacks; one Plant lives for the
// whole test case, while a fresh ScriptedPrompts is made before each run so prompt counts never
// carry over.
class StationDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Records each prompt a dialog raises, with its style, text, buttons, font size and sound;
    // while it exists no real message window appears.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;

private slots:
    // Built once and shared: quantityLimit rewrites a parameter in its database on every row, so
    // each row sets the value it needs before creating the dialog.
    void initTestCase() { m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword); }
    void init() { m_prompts = std::make_unique<testsupport::ScriptedPrompts>(); }
    void cleanup() { m_prompts.reset(); }
    void cleanupTestCase() { m_plant.reset(); }

    // Rows show that the stored value need not be the typed number: an empty entry is shown as lot
    // 0 yet stores 5. Lot 1 passes for origin P with operation PR but fails for origin T or
    // operation RC, where 3 passes instead.
    void lotValidation_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("parametroLote");   // 0: refused
        QTest::newRow("production lot of the origin") << "P" << "PR" << "1" << 1;
        QTest::newRow("empty becomes 0") << "P" << "PR" << "" << 5;
        QTest::newRow("another origin") << "T" << "PR" << "1" << 0;
        QTest::newRow("another operation") << "P" << "RC" << "1" << 0;
        QTest::newRow("reclassification lot") << "P" << "RC" << "3" << 3;
        QTest::newRow("lot the user may not use") << "P" << "PR" << "4" << 0;
        // Text that is not a number, quotes and statement separators included, must be refused
        // like any other invalid lot.
        QTest::newRow("not a number") << "P" << "PR" << "1'; drop table x; --" << 0;
    }
    // Types the lot into Edit1 and confirms with SpeedButton2; a refusal keeps the dialog open
    // with the state untouched, an acceptance closes it and reports number and description through
    // mostraLote.
    void lotValidation()
    {
        QFETCH(QString, origem);
        QFETCH(QString, operacao);
        QFETCH(QString, typed);
        QFETCH(int, parametroLote);
        EstadoEstacao estado;
        estado.Origem = origem;
        estado.Operacao = operacao;
        QString shownNumber, shownDescription;
        TF_ImpressaoEtiquetasAlteraLote d(estado);
        // Captures what the dialog reports back; the accepted branch compares it with Label16 and
        // with the typed text.
        d.mostraLote = [&](const QString &n, const QString &desc) { shownNumber = n; shownDescription = desc; };
        showActive(d);
        QCOMPARE(QApplication::focusWidget(), d.Edit1);
        QTest::keyClicks(d.Edit1, typed);
        d.SpeedButton2->click();
        if (parametroLote == 0) {
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(int(m_prompts->last().style), int(PromptStyle::StationMessage));
            QCOMPARE(m_prompts->last().text, QStringLiteral("Lote inválido ou não permitido para o usuário!"));
            QCOMPARE(m_prompts->last().buttons, QStringList{QStringLiteral("&OK")});
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget(), d.Edit1);
            // A refused lot writes nothing: the parameter stays null rather than 0.
            QVERIFY(estado.parametro_lote.isNull());
            // The window's own close control validates too; Cancel closes at once.
            d.close();
            QVERIFY(d.isVisible());
            d.SpeedButton1->click();
            QVERIFY(!d.isVisible());
            QCOMPARE(d.botaoSaida, 2);
        } else {
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QVERIFY(!d.isVisible());
            QCOMPARE(d.botaoSaida, 1);
            QCOMPARE(estado.parametro_lote.toInt(), parametroLote);
            QVERIFY(!shownDescription.isEmpty());
            QCOMPARE(d.Label16->text(), shownDescription);
            // An empty field is reported to mostraLote as "0"; any other accepted text comes back
            // as typed.
            QCOMPARE(shownNumber, typed.isEmpty() ? QStringLiteral("0") : typed);
        }
    }

    // Leaving the field with Tab validates without any button press; for origin T, lot 2 sets the
    // piece-quantity check to 1 and the minimum/maximum weight check off.
    void lotValidationSetsTheWeightAndPieceChecks()
    {
        EstadoEstacao estado;
        estado.Origem = QStringLiteral("T");
        estado.Operacao = QStringLiteral("PR");
        TF_ImpressaoEtiquetasAlteraLote d(estado);
        showActive(d);
        QTest::keyClicks(d.Edit1, QStringLiteral("2"));
        QTest::keyClick(d.Edit1, Qt::Key_Tab);
        QCOMPARE(estado.parametro_lote.toInt(), 2);
        QCOMPARE(estado.valida_qtde_peca.toInt(), 1);
        QVERIFY(!estado.validaPesoMinimoMaximo);
        testsupport::saveScreenshot(&d, QStringLiteral("lot_dialog"));
    }

    // A limit of 0 means no maximum; an empty message means the quantity is accepted and printed
    // is the count handed to imprimeEtiquetas. The limit is inclusive: with 50, 60 is refused and
    // 50 passes; without a limit 500 passes but 0 is still refused with its own message.
    void quantityLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("printed");
        const QString over = QStringLiteral(
            "A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 50!\nEste parâmetro está definido na guia Etiquetas.");
        QTest::newRow("limit 50, 60 refused") << 50 << "60" << over << 0;
        QTest::newRow("limit 50, 50 accepted") << 50 << "50" << QString() << 50;
        QTest::newRow("no limit, 500 accepted") << 0 << "500" << QString() << 500;
        QTest::newRow("no limit, 0 refused") << 0 << "0" << QStringLiteral("Informe a quantidade de Etiquetas!") << 0;
    }
    void quantityLimit()
    {
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, printed);
        // Written before the dialog exists, so the limit it reads (checked as d.limite) is this
        // row's.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET quantidade_max_etiq_multipla = %1").arg(limit));
        bool multiple = false;
        int asked = 0;
        TF_ImpressaoEtiquetaQuantidade d;
        d.codigoEmpresa = 1;
        // Multiple-label mode is switched on when the dialog shows and off again when it closes
        // through B_Sair.
        d.marcaMultiplasEtiquetas = [&](bool on) { multiple = on; };
        d.imprimeEtiquetas = [&](int n) { asked = n; };
        showActive(d);
        QVERIFY(multiple);
        QCOMPARE(d.limite, limit);
        if (limit != 0)
            QCOMPARE(int(d.nedQtdEtq->Value()), limit);
        QVERIFY(!d.SpeedButton1->isEnabled() && d.B_Sair->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d.nedQtdEtq);
        // Selecting first makes the typed text replace the prefilled limit instead of being
        // appended to it.
        d.nedQtdEtq->selectAll();
        QTest::keyClicks(d.nedQtdEtq, typed);
        QTest::keyClick(d.nedQtdEtq, Qt::Key_Return);
        // asked keeps its initial 0 when the quantity is refused, so the refused rows expect 0.
        QCOMPARE(asked, printed);
        if (message.isEmpty()) {
            QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
            QCOMPARE(d.qtde_etiquetas, printed);
            QCOMPARE(d.Label2->text(), QStringLiteral("Processando Impressão de Etiquetas..."));
        } else {
            QCOMPARE(m_prompts->count(), 1);
            QCOMPARE(int(m_prompts->last().style), int(PromptStyle::StandardMessage));
            QCOMPARE(m_prompts->last().text, message);
            // The over-limit message uses size 15 and the missing-quantity message size 25, both
            // with sound.
            QCOMPARE(m_prompts->last().fontSize, limit != 0 ? 15 : 25);
            QVERIFY(m_prompts->last().sound);
        }
        d.B_Sair->click();
        QVERIFY(!d.isVisible());
        QVERIFY(!multiple);
    }

    // While a label generator exists and has not finished, SpeedButton2 is refused with a single
    // in-progress prompt.
    void quantityRefusedWhileABatchPrints()
    {
        TF_ImpressaoEtiquetaQuantidade d;
        d.codigoEmpresa = 1;
        d.geradorExiste = [] { return true; };
        d.geradorTerminou = [] { return false; };
        showActive(d);
        d.SpeedButton2->click();
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(m_prompts->last().text, QStringLiteral("Processo em andamento !!!\n\nAguarde o encerramento"));
        testsupport::saveScreenshot(&d, QStringLiteral("quantity_dialog"));
    }

    // Each row gives the object name of the button to press, or "Esc"; answers map to the window's
    // own codes Yes 6, No 7, OK 1, and an empty button list shows only the OK button.
    void messageWindowAnswers_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("resultado");
        QTest::newRow("Sim") << QStringList{"&Sim", "&Não"} << "SpeedButton2" << int(PromptAnswer::Yes) << 6;
        QTest::newRow("Não") << QStringList{"&Sim", "&Não"} << "SpeedButton3" << int(PromptAnswer::No) << 7;
        QTest::newRow("Esc answers Não") << QStringList{"&Sim", "&Não"} << "Esc" << int(PromptAnswer::No) << 7;
        QTest::newRow("OK") << QStringList{} << "SpeedButton1" << int(PromptAnswer::Ok) << 1;
    }
    void messageWindowAnswers()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(int, resultado);
        // Without the recorder, PromptService::ask reaches the window installed below;
        // install(nullptr) at the end removes it before the window is destroyed.
        m_prompts.reset();   // the real windows
        TF_ImpressaoEtiquetasMensagem window;
        TF_ImpressaoEtiquetasMensagem::install(&window);
        testsupport::ModalHelper modal;
        // Runs when the window comes up modally: checks text, font size and which buttons are
        // visible, then answers as the row says.
        modal.next<TF_ImpressaoEtiquetasMensagem>([&](TF_ImpressaoEtiquetasMensagem *w) {
            QCOMPARE(w->Panel1->text(), QStringLiteral("Confirma?"));
            QCOMPARE(w->Panel1->font().pointSize(), 21);
            QCOMPARE(w->SpeedButton2->isVisible(), buttons.contains("&Sim"));
            QCOMPARE(w->SpeedButton1->isVisible(), buttons.isEmpty());
            if (press == QLatin1String("Esc"))
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->findChild<QPushButton *>(press)->click();
        });
        Prompt p;
        p.style = PromptStyle::StationMessage;
        p.text = QStringLiteral("Confirma?");
        p.buttons = buttons;
        const PromptAnswer a = PromptService::instance().ask(p);
        QVERIFY2(modal.allDone(), qPrintable(modal.report()));
        QCOMPARE(int(a), answer);
        QCOMPARE(window.resultado, resultado);
        TF_ImpressaoEtiquetasMensagem::install(nullptr);
    }
};

QTEST_MAIN(StationDialogsTest)
#include "station_dialogs_test.moc"
