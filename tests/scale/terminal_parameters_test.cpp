// Loading a terminal's peripheral parameters from the database: item-or-terminal values,
// the default-item rule, the model's columns, company and station filters, the text
// conversions and the record's defaults.

#include "db/connection.h"
#include "scale/terminal_parameters.h"
#include "support/test_database.h"

#include <QtTest>
#include <memory>

using namespace station;

// Each slot loads a record for one seeded terminal and compares fields against the rows inserted
// in initTestCase, so the expected values are traced from the SQL there rather than stated
// anywhere else.
class TerminalParametersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    // Session logged in as the operator role; the data-driven slots use it to rewrite terminal
    // 400's parity and flow-control columns before each load.
    std::unique_ptr<db::Connection> m_conn;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unknownStationKeepsDefaults();
    void terminalWithoutItemsGivesTerminalValues();
    void itemColumnsWinOverTerminalColumns();
    void itemWithNullDefaultFlagIsTheDefaultItem();
    void companyAndStationSelectTheTerminal();
    // Each *_data slot feeds rows to the slot of the same name without the suffix, which runs once
    // per row.
    void parityWords_data();
    void parityWords();
    void flowControlWords_data();
    void flowControlWords();
};

void TerminalParametersTest::initTestCase()
{
    // Created once for the whole test case, so every slot reads the same seeded rows and the word
    // tests change only terminal 400.
    m_db = std::make_unique<testsupport::TestDatabase>();
    m_db->ensureLoginRole(QStringLiteral("balanca_operador"), QStringLiteral("balanca123"));
    // ON CONFLICT DO NOTHING keeps the insert of companies 1 and 2 from failing if those codes are
    // already present; the other inserts carry fixed ids and assume empty tables.
    m_db->exec(QStringLiteral(R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz'), (2, 'Filial')
  ON CONFLICT DO NOTHING;
INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
       posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
VALUES (10, 'Toledo', 't', NULL, NULL, NULL),
       (11, 'lider', NULL, 1, 4, 3);

-- A terminal without scale items: every value comes from the terminal row.
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
       armazena_buffer, porta, sleep, caracter_estab, caracter_zerada, mascara_string_peso,
       utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, tamanho_string, numero_decimais,
       inicio_string, fim_string, posicoes_peso, posicoes_estab, quantidade_verificacao_peso,
       variacao_verificacao_peso, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
       intervalo_peso,
       porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
       bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor,
       enviar_feedback_leitor_serial,
       ativa_leitor_2, porta_leitor_2, bits_parada_leitor_2,
       utiliza_leitor_ph, porta_leitor_ph, bits_segundos_leitor_ph, string_inicio_leitor_ph,
       tamanho_medicao_ph, posicao_inicio_medicao_ph, numero_decimais_medicao_ph,
       usa_spool_impressao_etiqueta, terminal_sem_porta_serial, utiliza_rfid, porta_impressora_1,
       porta_impressora_2, terminal_dif, trocar_prod_balanca_zerada,
       equip_clas_confirmacao_auto, equip_clas_porta, equip_clas_bits_parada, equip_clas_paridade,
       equip_clas_inicio_toucinho, equip_clas_tamanho_pcm)
VALUES (100, 1, 'SEM-ITENS', 'generica',
        1, 'com3', 50, 'EST', 'Osc', '###0.000',
        0, 0, 6, 3,
        2, 13, 3, 2, 3,
        2, 9600, 7, 1.5, 'par', 'hardware',
        500,
        'com4', 'S', '<', '>', 19200,
        8, 1, 'ímpar', 'software',
        1,
        1, 'com8', 2,
        1, 'com9', 4800, '#',
        5, 7, 2,
        1, 0, 1, '/var/spool/etiquetas.prn',
        'GENERIC', 3, 1,
        1, 'com11', 1.5, 'marca',
        12, 4);

-- A terminal with two scales: item 201 is not the default, item 202 has no default flag.
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, porta,
       caracter_estab, tamanho_string, numero_decimais, bits_segundos, bits_dados, bits_parada,
       paridade, controle_fluxo, posicoes_peso, sleep)
VALUES (200, 1, 'COM-ITENS', 'TERMINAL', 'COM1', 'E', 6, 3, 9600, 8, 1, 'NENHUM', 'NENHUM', 3, 10);
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
       descricao_balanca, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, comando_leitura_balanca,
       protocolo_captura_peso, tamanho_buffer, forma_envio_peso, porta, caracter_estab, tamanho_string,
       bits_segundos, bits_parada, paridade, controle_fluxo)
VALUES (201, 200, 10, 'SERIAL', 0, 'S', NULL, NULL, 1, 5,
        1, 9, NULL, 'com5', 'IE', 7,
        115200, 2, NULL, 'software'),
       (202, 200, 11, 'TCP', NULL, 'I', '127.0.0.1', 9100, 0, NULL,
        0, NULL, 2, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL);

-- The same station name in another company.
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta)
VALUES (300, 2, 'COM-ITENS', 'COM9');

-- A terminal whose parity and flow words the tests change.
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao)
VALUES (400, 1, 'PALAVRAS');
)SQL"));
    // Named Data_Base, the name under which these tests look connections up with
    // db::Connection::find; the loader calls below receive no connection of their own.
    m_conn = std::make_unique<db::Connection>(QStringLiteral("Data_Base"));
    m_conn->openWith(m_db->conninfoAs(QStringLiteral("balanca_operador"), QStringLiteral("balanca123")));
    // Issued after openWith because it needs an open session, and from then on the session's
    // statements run with vorda_user's privileges rather than the login role's.
    m_conn->exec(QStringLiteral("SET ROLE vorda_user"));
}

void TerminalParametersTest::cleanupTestCase()
{
    // The connection is released before the test database object, so no session of it is still
    // open when that object is destroyed.
    m_conn.reset();
    m_db.reset();
}

void TerminalParametersTest::unknownStationKeepsDefaults()
{
    // The third argument is the item id; 0 here, and the station matches no terminal of company 1,
    // so every field keeps the record's own initial value.
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, QStringLiteral("NAO-EXISTE"), 0);
    QVERIFY(!p.Parametrizado);
    QCOMPARE(p.UtilizaEstabilizacaoBalanca, 1);
    QCOMPARE(p.UtilizaEstabilizacaoBalancao, 1);
    QCOMPARE(p.TipoRotinaBalanca, QString());
    QCOMPARE(p.PortaComunicacao, QString());
    // Compare ppEspaco for an empty column of a loaded terminal: the record's initial parity is
    // ppNenhum, but converting an empty or unknown word gives ppEspaco.
    QCOMPARE(p.Paridade, TParidadePeriferico::ppNenhum);
    QCOMPARE(p.ControleFluxo, TControleFluxo::cfNenhum);
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 0);
    QCOMPARE(p.id_parametro_balanca.toInt(), 0);
    // The station exists, but item 999 is not one of its items, and an explicit item that is not
    // found gives no fallback to the terminal row or its default item.
    QVERIFY(!CarregaParametrizacaoPeriferico(1, QStringLiteral("COM-ITENS"), 999).Parametrizado);
}

void TerminalParametersTest::terminalWithoutItemsGivesTerminalValues()
{
    // Terminal 100 has no rows in parametro_balanca_item, so the default-item load returns the
    // terminal's own columns.
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPadrao(1, QStringLiteral("SEM-ITENS"));
    QVERIFY(p.Parametrizado);
    QVERIFY(p.ArmazenaBuffer);
    // Text values come back upper-cased: 'generica' becomes GENERICA and 'com3' becomes COM3.
    QCOMPARE(p.Balanca, QStringLiteral("GENERICA"));
    // No scale model is joined, so the routine falls back to G, as it does for model 11, which has
    // a null routine.
    QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM3"));
    QCOMPARE(p.TempoEspera, 50);
    // Only the first character is kept, upper-cased: 'EST' gives E and 'Osc' gives O.
    QCOMPARE(p.CaracterEstab, QStringLiteral("E"));
    QCOMPARE(p.CaracterOsc, QStringLiteral("O"));
    QCOMPARE(p.MascaraStringPeso, QStringLiteral("###0.000"));
    QCOMPARE(p.UtilizaEstabilizacaoBalanca, 0);
    QCOMPARE(p.UtilizaEstabilizacaoBalancao, 0);
    // The buffer size is an item column; with no item it reads 0.
    QCOMPARE(p.TamanhoBuffer, 0);
    QCOMPARE(p.TamanhoString, 6);
    QCOMPARE(p.NumeroDecimais, 3);
    QCOMPARE(p.CaracterInicio, 2);
    QCOMPARE(p.CaracterFim, 13);
    QCOMPARE(p.PosicoesInicioPeso, 3);
    QCOMPARE(p.PosicoesInicioEstab, 2);
    QCOMPARE(p.QuantidadeVerificacaoPeso, 3);
    QCOMPARE(p.VariacaoVerificacaoPeso, 2.0);
    QCOMPARE(p.BitsSegundos, 9600);
    QCOMPARE(p.BitsDados, 7);
    QCOMPARE(p.BitsParada, 1.5);
    QCOMPARE(p.Paridade, TParidadePeriferico::ppPar);
    QCOMPARE(p.ControleFluxo, TControleFluxo::cfHardware);
    QCOMPARE(p.IntervaloPeso, 500);

    QCOMPARE(p.PortaComunicacaoLeitor, QStringLiteral("COM4"));
    QCOMPARE(p.TipoLeitor, QStringLiteral("S"));
    QCOMPARE(p.StringInicioLeitor, QStringLiteral("<"));
    QCOMPARE(p.StringFimLeitor, QStringLiteral(">"));
    QCOMPARE(p.BitsSegundosLeitor, 19200);
    QCOMPARE(p.BitsDadosLeitor, 8);
    // Inserted as the integer 1, so it compares equal to 1.0.
    QCOMPARE(p.BitsParadaLeitor, 1.0);
    // The accented lower-case word 'ímpar' is matched after upper-casing, as the parityWords rows
    // show.
    QCOMPARE(p.ParidadeLeitor, TParidadePeriferico::ppImpar);
    QCOMPARE(p.ControleFluxoLeitor, TControleFluxo::cfSoftware);
    QCOMPARE(p.EnviarFeedBackLeitorSerial, 1);

    QCOMPARE(p.AtivaLeitor2, 1);
    QCOMPARE(p.PortaComunicacaoLeitor2, QStringLiteral("COM8"));
    QCOMPARE(p.BitsParadaLeitor2, 2.0);
    // The insert sets no paridade_leitor_2, so the conversion of a null word gives ppEspaco.
    QCOMPARE(p.ParidadeLeitor2, TParidadePeriferico::ppEspaco);   // column empty
    QCOMPARE(p.TerminalPossuiLeitorPH, 1);
    QCOMPARE(p.PortaComunicacaoLeitorPH, QStringLiteral("COM9"));
    QCOMPARE(p.BitsSegundosLeitorPH, 4800);
    QCOMPARE(p.StringInicioLeitorPH, QStringLiteral("#"));
    QCOMPARE(p.TamanhoMedicaoPH, 5);
    QCOMPARE(p.PosicaoInicioMedicaoPH, 7);
    QCOMPARE(p.NumeroDecimaisMedicaoPH, 2);

    QVERIFY(p.UsaSpoolImpressaoEtiqueta);
    QCOMPARE(p.TerminalSemPortaSerial, 0);
    QCOMPARE(p.utilizaRFID, 1);
    QCOMPARE(p.portaImpressora1, QStringLiteral("/var/spool/etiquetas.prn"));
    // The two printer ports come from the literal strings in the seed row, upper-cased or not as
    // inserted.
    QCOMPARE(p.portaImpressora2, QStringLiteral("GENERIC"));
    QCOMPARE(p.terminalDIF, qint16(3));
    QCOMPARE(p.trocarProdBalancaZerada, qint16(1));

    QVERIFY(p.EquipClasConfirmacaoAuto);
    QCOMPARE(p.EquipClasPortaComunicacao, QStringLiteral("COM11"));
    QCOMPARE(p.EquipClasBitsParada, 1.0);   // read as an integer
    QCOMPARE(p.EquipClasParidade, TParidadePeriferico::ppMarca);
    QCOMPARE(p.PosicaoInicialToucinho, qint16(12));
    QCOMPARE(p.TamanhoCarneMagra, qint16(4));

    // Item columns are null: item identity and protocol read as 0 / empty.
    QCOMPARE(p.balancaComunicacao, QString());
    QCOMPARE(p.protocoloBalancaPrix, qint16(0));
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 0);
    // The terminal id is filled in even though no item was read.
    QCOMPARE(p.id_parametro_balanca.toInt(), 100);
}

void TerminalParametersTest::itemColumnsWinOverTerminalColumns()
{
    // Terminal 200's item 201 with model 10: each field takes the item's value when the item
    // column is not null, otherwise the terminal's.
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, QStringLiteral("COM-ITENS"), 201);
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 201);
    QCOMPARE(p.id_parametro_balanca.toInt(), 200);
    QCOMPARE(p.Balanca, QStringLiteral("TOLEDO"));           // the model's name wins
    QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("T"));      // the model's routine, upper case
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM5"));    // item
    QCOMPARE(p.CaracterEstab, QStringLiteral("I"));          // item, first character
    QCOMPARE(p.TamanhoString, 7);                            // item
    QCOMPARE(p.NumeroDecimais, 3);                           // terminal
    QCOMPARE(p.PosicoesInicioPeso, 3);                       // terminal
    QCOMPARE(p.TempoEspera, 10);                             // terminal
    // 115200, 2 and 'software' are item 201's values; the terminal has 9600, 1 and NENHUM.
    QCOMPARE(p.BitsSegundos, 115200);
    QCOMPARE(p.BitsParada, 2.0);
    QCOMPARE(p.Paridade, TParidadePeriferico::ppNenhum);     // item null, terminal "NENHUM"
    QCOMPARE(p.ControleFluxo, TControleFluxo::cfSoftware);
    // Item 201's tamanho_buffer of 9.
    QCOMPARE(p.TamanhoBuffer, 9);
    QCOMPARE(p.balancaComunicacao, QStringLiteral("S"));
    QCOMPARE(p.detectar_porta_serial, qint16(1));
    // Taken from comando_leitura_balanca = 5.
    QCOMPARE(p.ComandoLeituraPrix, qint16(5));
    // One item column, protocolo_captura_peso = 1, fills both of these fields.
    QCOMPARE(p.protocoloBalancaPrix, qint16(1));
    QCOMPARE(p.protocoloCapturaPeso, qint16(1));
    QCOMPARE(p.FormaEnvioPeso, 0);   // neither the item nor its model sets it
}

void TerminalParametersTest::itemWithNullDefaultFlagIsTheDefaultItem()
{
    // No item id is given: item 201 has padrao 0 and is skipped, item 202 has padrao NULL and is
    // taken as the default.
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPadrao(1, QStringLiteral("COM-ITENS"));
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 202);
    QCOMPARE(p.balancaComunicacao, QStringLiteral("I"));
    QCOMPARE(p.balancaIP, QStringLiteral("127.0.0.1"));
    // Item 202's ip_porta of 9100 fits in qint16.
    QCOMPARE(p.balancaIpPorta, qint16(9100));
    // Model 11's name 'lider', upper-cased.
    QCOMPARE(p.Balanca, QStringLiteral("LIDER"));
    QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));   // model without a routine
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM1"));  // item null: the terminal's
    QCOMPARE(p.TamanhoBuffer, 0);                          // item null: no terminal fallback
    QCOMPARE(p.FormaEnvioPeso, 2);                         // item wins over the model's 1
    // Model 11's posicao_inicio_seq_pesagem = 4 and tamanho_seq_pesagem = 3; the item has no such
    // columns.
    QCOMPARE(p.PosicaoInicioIndicadorPesagem, 4);          // the model's
    QCOMPARE(p.TamanhoIndicadorPesagem, 3);
}

void TerminalParametersTest::companyAndStationSelectTheTerminal()
{
    // Company 2 has its own terminal 300 under the same station name, so the company code picks
    // which row is read.
    const TParametrizacaoPeriferico other = CarregaParametrizacaoPadrao(2, QStringLiteral("COM-ITENS"));
    QVERIFY(other.Parametrizado);
    QCOMPARE(other.PortaComunicacao, QStringLiteral("COM9"));
    QCOMPARE(other.id_parametro_balanca.toInt(), 300);
    // SEM-ITENS exists only for company 1.
    QVERIFY(!CarregaParametrizacaoPadrao(2, QStringLiteral("SEM-ITENS")).Parametrizado);
    // Item 201 belongs to company 1's terminal 200, so asking for it under company 2 finds
    // nothing.
    QVERIFY(!CarregaParametrizacaoPeriferico(2, QStringLiteral("COM-ITENS"), 201).Parametrizado);
}

void TerminalParametersTest::parityWords_data()
{
    QTest::addColumn<QString>("word");   // "NULL" for a null column
    QTest::addColumn<int>("expected");
    // Matching ignores case: NENHUM and nenhum both give ppNenhum.
    QTest::newRow("NENHUM") << "NENHUM" << int(TParidadePeriferico::ppNenhum);
    QTest::newRow("lower case nenhum") << "nenhum" << int(TParidadePeriferico::ppNenhum);
    QTest::newRow("Par") << "Par" << int(TParidadePeriferico::ppPar);
    QTest::newRow("ÍMPAR") << "ÍMPAR" << int(TParidadePeriferico::ppImpar);
    QTest::newRow("ímpar upper-cased with its accent") << "ímpar" << int(TParidadePeriferico::ppImpar);
    // Only the accented spelling is a parity word; IMPAR falls through to ppEspaco like any
    // unknown word.
    QTest::newRow("IMPAR without the accent") << "IMPAR" << int(TParidadePeriferico::ppEspaco);
    QTest::newRow("Marca") << "Marca" << int(TParidadePeriferico::ppMarca);
    // ESPAÇO gives the same value as the fallback, so this row alone does not tell a match from a
    // miss.
    QTest::newRow("ESPAÇO") << "ESPAÇO" << int(TParidadePeriferico::ppEspaco);
    QTest::newRow("null") << "NULL" << int(TParidadePeriferico::ppEspaco);
    QTest::newRow("empty") << "" << int(TParidadePeriferico::ppEspaco);
}

void TerminalParametersTest::parityWords()
{
    QFETCH(QString, word);
    QFETCH(int, expected);
    // The same :p value is bound to both columns, and every row rewrites both, so no row depends
    // on the word left by the row before.
    m_conn->exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca SET paridade = :p, paridade_leitor = :p "
                                "WHERE id_parametro_balanca = 400"),
                 {{QStringLiteral("p"), word == QLatin1String("NULL") ? QVariant() : QVariant(word)}});
    // Terminal 400 has no items, so both parity fields come straight from the columns just
    // written.
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPadrao(1, QStringLiteral("PALAVRAS"));
    QCOMPARE(int(p.Paridade), expected);
    QCOMPARE(int(p.ParidadeLeitor), expected);
}

void TerminalParametersTest::flowControlWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expected");
    QTest::newRow("NENHUM") << "NENHUM" << int(TControleFluxo::cfNenhum);
    QTest::newRow("hardware") << "hardware" << int(TControleFluxo::cfHardware);
    QTest::newRow("Software") << "Software" << int(TControleFluxo::cfSoftware);
    // Words outside NENHUM, HARDWARE and SOFTWARE give cfNenhum; the flow-control fallback is
    // cfNenhum, unlike the parity fallback ppEspaco.
    QTest::newRow("XON/XOFF is not a word of the list") << "XON/XOFF" << int(TControleFluxo::cfNenhum);
    QTest::newRow("RTS/CTS is not a word of the list") << "RTS/CTS" << int(TControleFluxo::cfNenhum);
    // A null column also gives cfNenhum.
    QTest::newRow("null") << "NULL" << int(TControleFluxo::cfNenhum);
}

void TerminalParametersTest::flowControlWords()
{
    QFETCH(QString, word);
    QFETCH(int, expected);
    m_conn->exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca SET controle_fluxo = :f, "
                                "controle_fluxo_leitor = :f WHERE id_parametro_balanca = 400"),
                 {{QStringLiteral("f"), word == QLatin1String("NULL") ? QVariant() : QVariant(word)}});
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPadrao(1, QStringLiteral("PALAVRAS"));
    QCOMPARE(int(p.ControleFluxo), expected);
    QCOMPARE(int(p.ControleFluxoLeitor), expected);
}

// Runs with a QCoreApplication; no widgets are created.
QTEST_GUILESS_MAIN(TerminalParametersTest)
#include "terminal_parameters_test.moc"
