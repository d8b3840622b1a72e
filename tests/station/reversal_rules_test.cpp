// Reversal and reprint rules without a window: reading options, box numbers in bar codes,
// the origin message, the time limit, the second-copy limit, layouts and language of a copy.
// Against the test database: the reversal writes are one transaction (a failure at the last
// write leaves everything as it was) and two connections reversing one box reverse it once.

#include "db/connection.h"
#include "db/db_error.h"
#include "rules/reversal_rules.h"
#include "support/test_database.h"

#include <QTest>
#include <atomic>
#include <thread>

using namespace station;

// Checks the reversal and reprint rules as plain calls, and for test functions whose names start
// with "db" also runs them against a fresh test database. Qt calls init and cleanup around every
// test function, so for the rule tests the database and connection members stay null.
class ReversalRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestDatabase> m_db;
    // m_a carries the reversals under test and every check made through scalar and estado; m_b
    // plays a second terminal that holds a row lock in the concurrency test.
    std::unique_ptr<db::Connection> m_a, m_b;

    // Returns the first column of the first row of the query run on m_a, so it is only usable in
    // db tests, where m_a has been opened.
    QVariant scalar(const QString &sql) { return m_a->exec(sql).value(0, 0); }
    // Looks a box up by its number and returns its row id, which the other queries and
    // PedidoEstorno use instead of the number.
    qint64 idCaixa(const QString &caixa)
    {
        return scalar(QStringLiteral("SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '%1'").arg(caixa))
            .toLongLong();
    }
    // What a reversal touches, as one text: box mark, shelf slot, process output, internal
    // label, pre-label link.
    QString estado(const QString &caixa)
    {
        // The result is five fields joined by '|'. For C1 right after init it reads "0|1|1|1|1":
        // the estorno mark is 0, and there is one shelf item, one process output, one internal
        // label and one automatic production row.
        const qint64 id = idCaixa(caixa);
        return m_a->exec(QStringLiteral(
                             "SELECT (SELECT estorno FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = %1)::text || '|' || "
                             "(SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada = %1) || '|' || "
                             "(SELECT count(*) FROM vorda_pcp.saida_producao_processos WHERE id_lote_entrada = %1) || '|' || "
                             "(SELECT count(*) FROM vorda_pcp.etiqueta_interna WHERE id_lote_entrada = %1) || '|' || "
                             "(SELECT count(*) FROM vorda_pcp.producao_automatica WHERE id_lote_entrada = %1)")
                             .arg(id))
            .value(0, 0)
            .toString();
    }

private slots:
    // --- rules ---------------------------------------------------------------------------------
    void readingOptions_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("esperado");   // manual enabled/checked, reader enabled/checked
        QTest::newRow("L: reader only") << "L" << "0011";
        QTest::newRow("M: typed only") << "M" << "1100";
        QTest::newRow("A: both, reader selected") << "A" << "1011";
        // Any letter other than L or M gives the same flags as A.
        QTest::newRow("other letter") << "X" << "1011";
    }
    void readingOptions()
    {
        QFETCH(QString, forma);
        QFETCH(QString, esperado);
        const OpcoesLeitura o = opcoesLeitura(forma);
        QString r;
        // The four flags become '0' or '1' in a fixed order, so a single QCOMPARE checks all of
        // them at once.
        for (bool b : {o.manualHabilitado, o.manualMarcado, o.leitorHabilitado, o.leitorMarcado})
            r += b ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(r, esperado);
    }
    void noReversalRight()
    {
        // Both a null QVariant and a single-space text count as having no right; the text "A" does
        // not.
        QVERIFY(semDireitoEstorno(QVariant()));
        QVERIFY(semDireitoEstorno(QString(" ")));
        QVERIFY(!semDireitoEstorno(QString("A")));
    }

    void barCode_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("posicao");   // 0: no NUMERO_CAIXA row
        QTest::addColumn<int>("digitos");
        QTest::addColumn<int>("fabrica");
        QTest::addColumn<bool>("imprimeEmpresa");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<bool>("invalido");
        // The number is read from position 3 counted from 1 after trimming, which skips "AB", and
        // takes 8 digits, giving "00001234".
        QTest::newRow("8 digits at 3") << "AB00001234XYZ0000000" << 3 << 8 << 3 << false << "00001234" << true << false;
        // With imprimeEmpresa set, the 3 factory digits that follow are appended: "00001234" plus
        // "101" gives "00001234101".
        QTest::newRow("with the factory code") << "AB00001234101Z000000" << 3 << 8 << 3 << true << "00001234101" << true << false;
        // Only 4 characters remain from position 3 onward, so the number is the partial "0000" and
        // completo is false. A fabrica of 0 leaves digitosFabrica at its default.
        QTest::newRow("code too short") << "AB0000" << 3 << 8 << 0 << false << "0000" << false << false;
        QTest::newRow("no box number in the layout") << "AB00001234" << 0 << 0 << 3 << false << "" << false << true;
    }
    void barCode()
    {
        QFETCH(QString, codigo);
        QFETCH(int, posicao);
        QFETCH(int, digitos);
        QFETCH(int, fabrica);
        QFETCH(bool, imprimeEmpresa);
        QFETCH(QString, numero);
        QFETCH(bool, completo);
        QFETCH(bool, invalido);
        LayoutCodigoBarras l;
        // The layout fields are written only when the position is positive. A zero therefore
        // leaves LayoutCodigoBarras at its defaults, which is how the last row models a layout
        // with no box-number entry.
        if (posicao > 0) {
            l.posicaoCaixa = posicao;
            l.digitosCaixa = digitos;
        }
        if (fabrica > 0)
            l.digitosFabrica = fabrica;
        // The code is wrapped in two leading spaces and a trailing carriage return. Every row
        // therefore also checks that positions are counted after that whitespace is removed.
        const CaixaDoCodigo c = caixaDoCodigo(QStringLiteral("  ") + codigo + QStringLiteral("\r"), l, imprimeEmpresa);
        QCOMPARE(c.invalido, invalido);
        QCOMPARE(c.completo, completo);
        QCOMPARE(c.numero, numero);
    }

    void originMessage_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("texto");
        QTest::newRow("M") << "M" << "A Etiqueta 123 deverá ser estornada pelo Miúdos!";
        QTest::newRow("P") << "P" << "A Etiqueta 123 deverá ser estornada pela Desossa!";
        QTest::newRow("E") << "E" << "A Etiqueta 123 deverá ser estornada pelo Embutidos!";
        QTest::newRow("I") << "I" << "A Etiqueta 123 deverá ser estornada pelo Industrializados!";
        QTest::newRow("T") << "T" << "A Etiqueta 123 deverá ser estornada pelo Tendal!";
        // A letter with no known area yields an empty text.
        QTest::newRow("no area") << "Z" << "";
    }
    void originMessage()
    {
        QFETCH(QString, origem);
        QFETCH(QString, texto);
        // The label is passed as " 123 ", while the expected texts contain "123", so the
        // surrounding spaces are trimmed.
        QCOMPARE(mensagemOrigem(QStringLiteral(" 123 "), origem), texto);
    }

    void timeLimit()
    {
        // With 5 as the first argument, a second argument of 5 or 0 passes and 6 fails, so the
        // bound is inclusive.
        QVERIFY(dentroDoLimite(5, 5));
        QVERIFY(!dentroDoLimite(5, 6));
        QVERIFY(dentroDoLimite(5, 0));
        // The message embeds the limit and the given production time text unchanged.
        QCOMPARE(mensagemLimiteTempo(5, QStringLiteral("17/12/2026 10:00:00")),
                 QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\nA mesma ultrapassou o "
                                "limite de 5 segundos parametrizados. Data Produção Etiqueta: 17/12/2026 10:00:00!"));
    }

    void finalMessage()
    {
        // A value of 0 means the reversal was done; 1 and a null value both mean it was sent for
        // approval.
        QCOMPARE(mensagemFinalEstorno(0), QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
        QCOMPARE(mensagemFinalEstorno(1), QStringLiteral("Estorno encaminhado para aprovação!"));
        QCOMPARE(mensagemFinalEstorno(QVariant()), QStringLiteral("Estorno encaminhado para aprovação!"));
    }

    void palletQuestion()
    {
        // Only this call returns true: status "C" with pallet 7 holding two boxes. Changing the
        // status to "I", the count to 1, or giving no pallet each turns the question off.
        QVERIFY(perguntaPallet(QStringLiteral("C"), 7, 2));
        QVERIFY(!perguntaPallet(QStringLiteral("I"), 7, 5));   // still open
        QVERIFY(!perguntaPallet(QStringLiteral("C"), 7, 1));   // alone on it
        QVERIFY(!perguntaPallet(QString(), QVariant(), 0));    // no pallet
    }

    void secondCopyLimit_data()
    {
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("copias");
        QTest::addColumn<bool>("copiada");
        QTest::addColumn<bool>("mensagem");
        QTest::addColumn<bool>("imprime");
        QTest::newRow("limit 2, one copy") << 2 << 1 << true << false << true;
        QTest::newRow("limit 2, two copies") << 2 << 2 << true << true << false;
        // A limit of 0 still prints the first copy but shows the limit message even then. Once a
        // copy exists, it blocks printing the same way a limit of 1 does.
        QTest::newRow("limit 0, never copied") << 0 << 0 << false << true << true;
        QTest::newRow("limit 0, copied once") << 0 << 1 << true << true << false;
        QTest::newRow("limit 1, never copied") << 1 << 0 << false << false << true;
        QTest::newRow("limit 1, copied") << 1 << 1 << true << true << false;
    }
    void secondCopyLimit()
    {
        QFETCH(int, limite);
        QFETCH(int, copias);
        QFETCH(bool, copiada);
        QFETCH(bool, mensagem);
        QFETCH(bool, imprime);
        const DecisaoSegundaVia d = decideSegundaVia(limite, copias, copiada);
        QCOMPARE(d.mostraLimite, mensagem);
        QCOMPARE(d.imprime, imprime);
        // This message check does not depend on the row, so it repeats for every row of the table.
        QCOMPARE(mensagemLimiteSegundaVia(QStringLiteral("00000042101"), 3),
                 QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"00000042101\" foi atingida. Limite: 3"));
    }

    void copyLayoutAndLanguage()
    {
        // With the first flag true, the first pair is used when present. A null first primary
        // falls back to the second pair, 30 and 31, even though 21 was given. With the flag false,
        // the second pair is used.
        LayoutsCopia l = layoutsCopia(true, 20, 21, 30, 31);
        QCOMPARE(l.primario, 20.0);
        QCOMPARE(l.secundario, 21.0);
        l = layoutsCopia(true, QVariant(), 21, 30, 31);
        QCOMPARE(l.primario, 30.0);
        QCOMPARE(l.secundario, 31.0);
        l = layoutsCopia(false, 20, 21, 30, 0);
        QCOMPARE(l.primario, 30.0);
        // The first language wins when it is nonzero; otherwise the second is used, and with both
        // absent the result converts to 0.
        QCOMPARE(idiomaCopia(2, 3).toInt(), 2);
        QCOMPARE(idiomaCopia(0, 3).toInt(), 3);
        QCOMPARE(idiomaCopia(0, QVariant()).toInt(), 0);
    }

    // --- the reversal writes against the database ------------------------------------------------
    void init()
    {
        // Only test functions whose names start with "db" get a database, which is why all
        // database tests carry that prefix.
        if (QString(QTest::currentTestFunction()).startsWith(QLatin1String("db")) == false)
            return;
        // A new TestDatabase is made for each db test and dropped in cleanup. The seed creates
        // boxes C1 and C2, but only C1 gets a shelf item, process output, internal label and a
        // link to pre-label 77. C2 has none of these, which keeps the lock test limited to its own
        // row.
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->exec(QStringLiteral(R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO vorda.config_vorda (utiliza_wf_producao) VALUES (0);
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa)
VALUES (1, 1, 'DESOSSA', 'D', 1);
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, origem) VALUES (1001, 1, 'OP', 'A', 'P');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (501, 1001, 'PICANHA');
INSERT INTO vorda_pcp.motivo_estorno_producao VALUES (1, 'Peso incorreto');
INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp, producao)
SELECT 'C' || s, LOCALTIMESTAMP(0), 501, 10, 1001, 1 FROM generate_series(1, 2) s;
INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, NULL);
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, id_lote_entrada)
SELECT 1, 1, 1, id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'C1';
INSERT INTO vorda_pcp.saida_producao_processos (id_lote_entrada, peso)
SELECT id_lote_entrada, 10 FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'C1';
INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_lote_entrada)
SELECT 1, '1234567890123456789012', id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'C1';
INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto) VALUES (77, 501);
INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)
SELECT 1, 77, id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'C1';
)SQL"));
        // The two connections have distinct names and are separate sessions on the same database,
        // so one can block the other on a row lock.
        m_a = std::make_unique<db::Connection>(QStringLiteral("reversal_a"));
        m_a->openWith(m_db->conninfo());
        m_b = std::make_unique<db::Connection>(QStringLiteral("reversal_b"));
        m_b->openWith(m_db->conninfo());
    }
    void cleanup()
    {
        // The connections are released before the database they point to.
        m_a.reset();
        m_b.reset();
        m_db.reset();
    }

    void dbReversalReleasesEverything()
    {
        PedidoEstorno p;
        p.idLoteEntrada = idCaixa(QStringLiteral("C1"));
        p.numeroCaixa = QStringLiteral("C1");
        p.liberaPreEtiqueta = true;
        p.idMotivoEstorno = 1;
        p.descricaoMotivo = QStringLiteral("Peso incorreto");
        // Before the reversal C1 reads "0|1|1|1|1"; afterwards it must read "1|0|0|0|0", meaning
        // marked as reversed and with none of the four linked rows left pointing at the box.
        QCOMPARE(estado(QStringLiteral("C1")), QStringLiteral("0|1|1|1|1"));
        executaEstorno(*m_a, p);
        QCOMPARE(estado(QStringLiteral("C1")), QStringLiteral("1|0|0|0|0"));
        // The automatic production row for pre-label 77 is still there after losing its box link,
        // and it now holds the reason text in mensagem_erro.
        QCOMPARE(scalar(QStringLiteral("SELECT mensagem_erro FROM vorda_pcp.producao_automatica WHERE id_pre_etiqueta = 77")).toString(),
                 QStringLiteral("REGISTRO ESTORNADO - < Peso incorreto > "));
        QCOMPARE(scalar(QStringLiteral("SELECT id_motivo_estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'C1'")).toInt(), 1);
        // A second reversal of the same box writes nothing and says why.
        try {
            // The second call must throw EstornoRecusado; reaching QFAIL means it returned
            // normally.
            executaEstorno(*m_a, p);
            QFAIL("reversed twice");
        } catch (const EstornoRecusado &e) {
            QCOMPARE(e.texto(), QStringLiteral("A Etiqueta C1 já passou pelo Estorno!"));
        }
        // After the refusal, no transaction may be left open on m_a.
        QVERIFY(!m_a->inTransaction());
    }

    // A failure at the last write (the server's reversal routine) leaves the box, its shelf
    // slot, its process output, its internal label and its pre-label as they were.
    void dbFailureAtTheLastWriteLeavesEverything()
    {
        // The trigger fires only when an update sets estorno to 1, which the test's comment calls
        // the last write, and raises the text the catch block looks for.
        m_db->exec(QStringLiteral(R"SQL(
CREATE FUNCTION pg_temp_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'falha simulada na gravação'; END $$;
CREATE TRIGGER falha_estorno BEFORE UPDATE OF estorno ON vorda_pcp.lote_entrada
  FOR EACH ROW WHEN (NEW.estorno = 1) EXECUTE FUNCTION pg_temp_falha();
)SQL"));
        PedidoEstorno p;
        p.idLoteEntrada = idCaixa(QStringLiteral("C1"));
        p.numeroCaixa = QStringLiteral("C1");
        p.liberaPreEtiqueta = true;
        p.idMotivoEstorno = 1;
        // A snapshot of the five counts taken before the call, compared again after the failure.
        const QString antes = estado(QStringLiteral("C1"));
        try {
            executaEstorno(*m_a, p);
            QFAIL("the failing reversal reported success");
        } catch (const EstornoRecusado &e) {
            // The refusal text must open with the not-changed notice and also carry the database's
            // own error text.
            QVERIFY2(e.texto().startsWith(QStringLiteral("Estorno não realizado! A Etiqueta C1 não foi alterada.")),
                     qPrintable(e.texto()));
            QVERIFY2(e.texto().contains(QStringLiteral("falha simulada")), qPrintable(e.texto()));
        }
        QCOMPARE(estado(QStringLiteral("C1")), antes);
        // mensagem_erro stays null, so the pre-label release was undone along with the rest.
        QCOMPARE(scalar(QStringLiteral("SELECT mensagem_erro FROM vorda_pcp.producao_automatica WHERE id_pre_etiqueta = 77")),
                 QVariant());
        // The connection is usable afterwards.
        QCOMPARE(scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // Terminal B is reversing the box (its row locked, not committed yet) when terminal A
    // starts: A waits for B, then finds the box reversed and writes nothing.
    void dbTwoConnectionsReverseOnce()
    {
        // C2 is used here. B locks its row and calls the server routine directly inside an open
        // transaction without committing, so the row is reversed but not yet visible to other
        // sessions.
        const qint64 id = idCaixa(QStringLiteral("C2"));
        m_b->begin();
        m_b->exec(QStringLiteral("SELECT 1 FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = %1 FOR UPDATE").arg(id));
        m_b->exec(QStringLiteral("SELECT pkg_lote_entrada.estorna_lote_entrada(%1::numeric, 1::numeric)").arg(id));
        // resultado is atomic because the thread writes it while the main thread reads it. texto
        // is only read after join.
        std::atomic<int> resultado{0};   // 1 reversed, 2 refused as reversed, 3 other
        QString texto;
        // executaEstorno runs on its own thread because the call on m_a blocks on B's lock until B
        // commits.
        std::thread a([&] {
            PedidoEstorno p;
            p.idLoteEntrada = id;
            p.numeroCaixa = QStringLiteral("C2");
            try {
                executaEstorno(*m_a, p);
                resultado = 1;
            } catch (const EstornoRecusado &e) {
                texto = e.texto();
                resultado = texto == QStringLiteral("A Etiqueta C2 já passou pelo Estorno!") ? 2 : 3;
            } catch (...) {
                resultado = 3;
            }
        });
        // A is waiting on B's lock.
        db::Connection watcher(QStringLiteral("reversal_watch"));
        watcher.openWith(m_db->conninfo());
        bool waiting = false;
        // Polls up to 5000 times, with no pause between tries, for any session in this database
        // waiting on a lock.
        for (int i = 0; i < 5000 && !waiting; ++i) {
            waiting = watcher.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                  "AND datname = current_database()"))
                          .value(0, 0)
                          .toInt()
                      > 0;
        }
        QVERIFY(waiting);
        // A zero shows executaEstorno on A has not returned yet, so A is really blocked rather
        // than finished.
        QCOMPARE(resultado.load(), 0);
        // The commit releases the lock; A then sees the committed mark and must be refused without
        // writing anything.
        m_b->commit();
        a.join();
        QVERIFY2(resultado.load() == 2, qPrintable(texto));
        // Exactly one box in the table is marked as reversed: C2, reversed once by B.
        QCOMPARE(watcher.exec(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE estorno = 1")).value(0, 0).toInt(), 1);
    }
};

// Builds a main that runs every private slot as a test without creating a GUI application.
QTEST_GUILESS_MAIN(ReversalRulesTest)
#include "reversal_rules_test.moc"
