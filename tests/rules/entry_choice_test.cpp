// The choices of product entry: which orders are candidates and which stays current, the
// product checks in their order with their messages, who may change the production lot,
// the slaughter-lot panel and the slaughter-lot list's checks and pieces.

#include "rules/lot_rules.h"
#include "rules/order_choice.h"
#include "rules/product_checks.h"

#include <QtTest>

using namespace station;

// QtTest runs each private slot in turn, and a slot ending in _data supplies rows to the slot of
// the same name without that suffix.
class EntryChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void defaultOrProrityOrders_data();
    void defaultOrProrityOrders();
    void candidatesRebuiltOnlyOnChange_data();
    void candidatesRebuiltOnlyOnChange();
    void orderChoiceFollowsPermiteSelecionarOp_data();
    void orderChoiceFollowsPermiteSelecionarOp();
    void orderLabelProduct();
    void orderMessages();
    void registrationChecksInOrder_data();
    void registrationChecksInOrder();
    void detailChecks_data();
    void detailChecks();
    void descriptionFontSize();
    void lotChangeRights_data();
    void lotChangeRights();
    void automaticLotSource();
    void lotNumberShown_data();
    void lotNumberShown();
    void slaughterLotPanel();
    void slaughterLotRow_data();
    void slaughterLotRow();
    void piecesWhenARowIsStored_data();
    void piecesWhenARowIsStored();
};

// A default order is used only when the default row has an order and the line letter is "D" or
// "T". The letter "I" never uses it, even when an order exists.
void EntryChoiceTest::defaultOrProrityOrders_data()
{
    QTest::addColumn<bool>("defaultHasOrder");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("usesDefault");
    QTest::newRow("deboning line with a default order") << true << "D" << true;
    QTest::newRow("bone-in line with a default order") << true << "T" << true;
    QTest::newRow("processed line never uses default orders") << true << "I" << false;
    QTest::newRow("no default order") << false << "D" << false;
}

void EntryChoiceTest::defaultOrProrityOrders()
{
    QFETCH(bool, defaultHasOrder);
    QFETCH(QString, letter);
    QFETCH(bool, usesDefault);
    QCOMPARE(usesDefaultOrder(defaultHasOrder, letter), usesDefault);
    // defaultOrderProduct gives the product when both texts are "1001". It gives "0" when the
    // first text is empty or the second is a single blank. These checks run once per row, apart
    // from the row data.
    QCOMPARE(defaultOrderProduct(QStringLiteral("1001"), QStringLiteral("1001")), QStringLiteral("1001"));
    QCOMPARE(defaultOrderProduct(QString(), QStringLiteral("1001")), QStringLiteral("0"));
    QCOMPARE(defaultOrderProduct(QStringLiteral("1001"), QStringLiteral(" ")), QStringLiteral("0"));
}

// The candidates are rebuilt when the product or the item differs. An empty new product never
// rebuilds, although it differs from "1001".
void EntryChoiceTest::candidatesRebuiltOnlyOnChange_data()
{
    QTest::addColumn<QString>("productNew");
    QTest::addColumn<QString>("productOld");
    QTest::addColumn<QString>("itemNew");
    QTest::addColumn<QString>("itemOld");
    QTest::addColumn<bool>("rebuild");
    QTest::newRow("same product weighed again keeps the list") << "1001" << "1001" << "7" << "7" << false;
    QTest::newRow("another product") << "1002" << "1001" << "7" << "7" << true;
    QTest::newRow("another item of the product") << "1001" << "1001" << "8" << "7" << true;
    QTest::newRow("no product") << "" << "1001" << "" << "7" << false;
}

void EntryChoiceTest::candidatesRebuiltOnlyOnChange()
{
    QFETCH(QString, productNew);
    QFETCH(QString, productOld);
    QFETCH(QString, itemNew);
    QFETCH(QString, itemOld);
    QFETCH(bool, rebuild);
    QCOMPARE(rebuildsCandidates(productNew, productOld, itemNew, itemOld), rebuild);
}

// permite 1 enables the order list, while 0, 2 and a null QVariant disable it. With the list
// enabled, the previous order id stays current: 30 is row 2 of {10, 20, 30}, and an absent 99
// falls to row 0. A disabled list always gives row 0, even when 30 is present.
void EntryChoiceTest::orderChoiceFollowsPermiteSelecionarOp_data()
{
    QTest::addColumn<QVariant>("permite");
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("row");
    const QVariant null;
    QTest::newRow("1: the operator's order stays current") << QVariant(1) << qint64(30) << true << 2;
    QTest::newRow("1: an order no longer listed gives the first") << QVariant(1) << qint64(99) << true << 0;
    QTest::newRow("0: list disabled, first order") << QVariant(0) << qint64(30) << false << 0;
    QTest::newRow("null: list disabled") << null << qint64(30) << false << 0;
    QTest::newRow("2: list disabled") << QVariant(2) << qint64(30) << false << 0;
}

void EntryChoiceTest::orderChoiceFollowsPermiteSelecionarOp()
{
    QFETCH(QVariant, permite);
    QFETCH(qint64, previous);
    QFETCH(bool, enabled);
    QFETCH(int, row);
    QCOMPARE(orderListEnabled(permite), enabled);
    QCOMPARE(currentOrderRow({10, 20, 30}, previous, orderListEnabled(permite)), row);
    // An empty list gives -1, whatever the previous id or the enabled state.
    QCOMPARE(currentOrderRow({}, previous, enabled), -1);
}

void EntryChoiceTest::orderLabelProduct()
{
    // The grouped material is chosen only when the flag is true and the value is 2. A false flag,
    // a value of 0 or a null value all give the row's product.
    QCOMPARE(station::orderLabelProduct(false, QVariant(2)), OrderLabelProduct::RowProduct);
    QCOMPARE(station::orderLabelProduct(true, QVariant(0)), OrderLabelProduct::RowProduct);
    QCOMPARE(station::orderLabelProduct(true, QVariant()), OrderLabelProduct::RowProduct);
    QCOMPARE(station::orderLabelProduct(true, QVariant(2)), OrderLabelProduct::GroupedMaterial);
}

void EntryChoiceTest::orderMessages()
{
    // The texts are compared exactly. The argument is placed verbatim inside the text, and the
    // inactive-default message keeps its trailing space.
    QCOMPARE(noActiveOrderMessage(QStringLiteral("1001")),
             QStringLiteral("Não existe Ordem de Produção ativa para o Produto 1001!"));
    QCOMPARE(inactiveDefaultOrderMessage(QStringLiteral("12345 - Desossa")),
             QStringLiteral("A Ordem de Produção escolhida como padrão (12345 - Desossa) está Inativa! "));
    QCOMPARE(noOrderForEntryMessage(),
             QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de "
                            "produção ! Por Favor verifique!"));
}

// The EAN check runs before the blocked check, so a product failing both gets only the EAN
// message. An empty message means the product passes.
void EntryChoiceTest::registrationChecksInOrder_data()
{
    QTest::addColumn<bool>("ean");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("EAN and not blocked") << true << false << "";
    QTest::newRow("no EAN") << false << false << "É necessário configurar o código EAN no Cadastro de Produto!";
    QTest::newRow("no EAN and blocked: the EAN first") << false << true
                                                        << "É necessário configurar o código EAN no Cadastro de Produto!";
    QTest::newRow("blocked") << true << true << "O Produto informado está bloqueado. Verifique!";
}

void EntryChoiceTest::registrationChecksInOrder()
{
    QFETCH(bool, ean);
    QFETCH(bool, blocked);
    QFETCH(QString, message);
    // The facts are passed as {ean, blocked}. Every stopping refusal uses font 15, switches the
    // scale off, resets the entry and clears the order choice.
    const EntryMessage m = registrationRefusal({ean, blocked});
    QCOMPARE(m.text, message);
    QCOMPARE(m.stops, !message.isEmpty());
    if (m.stops) {
        QCOMPARE(m.fontSize, 15);
        QVERIFY(m.switchScaleOff);
        QVERIFY(m.reset);
        QVERIFY(m.clearOrderChoice);
    }
}

// Registers ProductDetailFacts, so the detail rows can carry it in a QTest column.
Q_DECLARE_METATYPE(station::ProductDetailFacts)

void EntryChoiceTest::detailChecks_data()
{
    QTest::addColumn<ProductDetailFacts>("facts");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("stops");

    // This is the baseline that yields no message: details present, login and product origin "D",
    // and packaging id 3. Later rows copy it and change only the fields they name.
    ProductDetailFacts ok;
    ok.hasDetails = true;
    ok.loginOrigin = QStringLiteral("D");
    ok.idEmbalagem = 3;
    ok.produtoOrigem = QStringLiteral("D");
    QTest::newRow("all well") << ok << QStringList() << false;

    const QString noSerial = QStringLiteral("Este terminal está configurado para não usar porta serial. É "
                                            "necessário informar um produto que permita peso padrão!!!");
    const QString noPackaging = QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!");
    ProductDetailFacts f = ok;
    f.terminalSemPortaSerial = true;
    QTest::newRow("no serial port, no standard weight: continues") << f << QStringList{noSerial} << false;
    // Allowing standard weight (1) on the same terminal removes the serial-port message.
    f.permitePesoPadrao = 1;
    QTest::newRow("no serial port, standard weight allowed") << f << QStringList() << false;

    f = ok;
    f.terminalSemPortaSerial = true;
    // A null packaging id adds the packaging message after the serial one, and neither message
    // stops the entry.
    f.idEmbalagem = QVariant();
    QTest::newRow("no serial port and no packaging: both, in order") << f << QStringList{noSerial, noPackaging}
                                                                     << false;
    f = ok;
    f.hasDetails = false;
    QTest::newRow("product not in the order: the question")
        << f << QStringList{QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?")}
        << false;
    f = ok;
    f.loginOrigin = QStringLiteral("T");
    f.idEmbalagem = QVariant();
    f.produtoOrigem = QStringLiteral("D");
    // A bone-in login "T" with a product of origin "D" gives the line message. The packaging id is
    // null here, yet no packaging message follows.
    QTest::newRow("bone-in line, product of another line; no packaging check")
        << f << QStringList{QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!")} << false;
    f = ok;
    f.itemHasLot = true;
    f.numeroLote = QStringLiteral("12");
    // This is the only stopping row: an item lot 12 with no description. Its message puts a \r
    // before the check of lot 12.
    QTest::newRow("item lot without description: ends entry")
        << f << QStringList{QStringLiteral("Parametro Lote Inválido!\rVerifique se a Descrição esta informada no Lote: 12")}
        << true;
    f.lotDescription = QStringLiteral("Lote 12");
    QTest::newRow("item lot with description") << f << QStringList() << false;
    // The description is set back to null and the operator's own lot is marked, which passes with
    // no message.
    f.lotDescription = QVariant();
    f.userChoseLot = true;
    QTest::newRow("operator's own lot: item lot not read") << f << QStringList() << false;
}

void EntryChoiceTest::detailChecks()
{
    QFETCH(ProductDetailFacts, facts);
    QFETCH(QStringList, messages);
    QFETCH(bool, stops);
    const QVector<EntryMessage> got = station::detailChecks(facts);
    QStringList texts;
    for (const EntryMessage &m : got)
        texts << m.text;
    QCOMPARE(texts, messages);
    // Only the last message's stop flag is checked, and an empty list counts as not stopping.
    QCOMPARE(!got.isEmpty() && got.last().stops, stops);
    for (const EntryMessage &m : got) {
        // The font and window are chosen by message kind, matched here by text prefix. The serial
        // message uses 10 and the packaging message 13. The replace-order question uses 13 in its
        // own window, and the lot message uses 18 in the standard window.
        if (m.text.startsWith(QStringLiteral("Este terminal")))
            QCOMPARE(m.fontSize, 10);
        else if (m.text.startsWith(QStringLiteral("Este produto não")))
            QCOMPARE(m.fontSize, 13);
        else if (m.text.startsWith(QStringLiteral("Produto Inexistente"))) {
            QCOMPARE(m.window, EntryMessage::ReplaceOrderQuestion);
            QCOMPARE(m.fontSize, 13);
        } else if (m.text.startsWith(QStringLiteral("Parametro Lote"))) {
            QCOMPARE(m.window, EntryMessage::StandardMessage);
            QCOMPARE(m.fontSize, 18);
        }
    }
}

void EntryChoiceTest::descriptionFontSize()
{
    // The bounds are at 30 and 40 characters: 30 gives 24, 31 and 40 give 21, and 41 gives 18.
    QCOMPARE(station::descriptionFontSize(QString(30, QLatin1Char('x'))), 24);
    QCOMPARE(station::descriptionFontSize(QString(31, QLatin1Char('x'))), 21);
    QCOMPARE(station::descriptionFontSize(QString(40, QLatin1Char('x'))), 21);
    QCOMPARE(station::descriptionFontSize(QString(41, QLatin1Char('x'))), 18);
}

// Each row gives the decision before a release login and after one that connects. No row is
// silent, then refused. Rights 0 or null are refused both times, and right 1 without password is
// allowed both times. Right 2 without password is allowed, then refused. With a password both
// rights ask for release, after which right 1 is allowed and right 2 refused.
void EntryChoiceTest::lotChangeRights_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<QVariant>("permite");
    QTest::addColumn<QVariant>("solicita");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("afterRelease");   // when the release login connects
    const int silent = LotChangeDecision::Silent, refused = LotChangeDecision::Refused,
              ask = LotChangeDecision::AskRelease, allowed = LotChangeDecision::Allowed;
    QTest::newRow("no row: nothing happens") << false << QVariant() << QVariant() << silent << refused;
    QTest::newRow("right 0: refused") << true << QVariant(0) << QVariant(0) << refused << refused;
    QTest::newRow("right null reads as 0") << true << QVariant() << QVariant(0) << refused << refused;
    QTest::newRow("right 1 without password") << true << QVariant(1) << QVariant(0) << allowed << allowed;
    QTest::newRow("right 2 without password: allowed") << true << QVariant(2) << QVariant(0) << allowed << refused;
    QTest::newRow("right 1 with password: release login") << true << QVariant(1) << QVariant(1) << ask << allowed;
    QTest::newRow("right 2 with password: release, then refused") << true << QVariant(2) << QVariant(1) << ask
                                                                   << refused;
}

void EntryChoiceTest::lotChangeRights()
{
    QFETCH(bool, found);
    QFETCH(QVariant, permite);
    QFETCH(QVariant, solicita);
    QFETCH(int, before);
    QFETCH(int, afterRelease);
    const LotChangeRights rights{found, permite, solicita};
    // The refusal quotes the user name that was passed to the decision.
    const QString refusal = QStringLiteral("O usuário \"OPERADOR\" não possui permissão para alterar o lote!");
    const LotChangeDecision d = lotChangeDecision(rights, QStringLiteral("OPERADOR"));
    QCOMPARE(int(d.outcome), before);
    // A message is expected only for Refused; every other outcome must have an empty message.
    QCOMPARE(d.message, before == LotChangeDecision::Refused ? refusal : QString());
    // Here the release login is passed as connected (true).
    const LotChangeDecision r = afterReleaseLogin(true, rights, QStringLiteral("OPERADOR"));
    QCOMPARE(int(r.outcome), afterRelease);
    QCOMPARE(r.message, afterRelease == LotChangeDecision::Refused ? refusal : QString());
    // A release login that does not connect stops silently.
    QCOMPARE(afterReleaseLogin(false, rights, QStringLiteral("OPERADOR")).outcome, LotChangeDecision::Silent);
}

void EntryChoiceTest::automaticLotSource()
{
    // The item lot is used only when both flags are true and the product is not blank; two spaces
    // count as blank.
    QVERIFY(usesItemLot(true, true, QStringLiteral("1001")));
    QVERIFY(!usesItemLot(false, true, QStringLiteral("1001")));   // generic order
    QVERIFY(!usesItemLot(true, false, QStringLiteral("1001")));
    QVERIFY(!usesItemLot(true, true, QStringLiteral("  ")));
    // "RC" sets reclassification; no other operation clears it.
    QVERIFY(reclassificaAfterLot(false, QStringLiteral("RC")));
    // "RC" is matched case-sensitively, so "rc" does not set reclassification.
    QVERIFY(!reclassificaAfterLot(false, QStringLiteral("rc")));
    QVERIFY(!reclassificaAfterLot(true, QStringLiteral("PR")));   // another lot clears the mark
    QCOMPARE(invalidLotMessage(), QStringLiteral("Lote inválido!"));
}

void EntryChoiceTest::lotNumberShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("numero");
    // Digits give their number. Empty text and "0" give Nothing with number 0. Any text with a
    // non-digit character, including blanks and operators, is Invalid with number 0.
    QTest::newRow("number") << "12" << int(LotNumber::Number) << qint64(12);
    QTest::newRow("empty") << "" << int(LotNumber::Nothing) << qint64(0);
    QTest::newRow("0") << "0" << int(LotNumber::Nothing) << qint64(0);
    QTest::newRow("not a number") << "12a" << int(LotNumber::Invalid) << qint64(0);
    QTest::newRow("SQL text") << "1 OR 1=1" << int(LotNumber::Invalid) << qint64(0);
}

void EntryChoiceTest::lotNumberShown()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(qint64, numero);
    const LotNumber n = lotNumberOf(text);
    QCOMPARE(int(n.outcome), outcome);
    QCOMPARE(n.numero, numero);
}

void EntryChoiceTest::slaughterLotPanel()
{
    // asked counts the calls to the destination callbacks.
    int asked = 0;
    auto destinationYes = [&] { ++asked; return true; };
    auto destinationNo = [&] { ++asked; return false; };
    // With the third argument 0, the panel is wanted without calling the callback. With 1, the
    // callback's answer decides. A false first argument, or a second argument of 0 or null, gives
    // no panel.
    QVERIFY(slaughterLotPanelWanted(true, 1, 0, destinationNo));
    QCOMPARE(asked, 0);   // the destination is read only on lines that ask for it
    QVERIFY(slaughterLotPanelWanted(true, 1, 1, destinationYes));
    QVERIFY(!slaughterLotPanelWanted(true, 1, 1, destinationNo));
    QCOMPARE(asked, 2);
    QVERIFY(!slaughterLotPanelWanted(true, 0, 0, destinationYes));
    QVERIFY(!slaughterLotPanelWanted(true, QVariant(), 0, destinationYes));
    QVERIFY(!slaughterLotPanelWanted(false, 1, 0, destinationYes));
}

void EntryChoiceTest::slaughterLotRow_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("pecas");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("message");
    const int ok = SlaughterLotRowCheck::Ok, notInOrder = SlaughterLotRowCheck::LotNotInOrder,
              noPieces = SlaughterLotRowCheck::NoPieces;
    const QString pieces = QStringLiteral("É necessário Informar a Quantidade de Peças!");
    // The order's lots are numbers 2 and 3, with ids 502 and 503; each accepted lot returns its
    // id.
    QTest::newRow("lot of the order") << "2" << "5" << ok << qint64(502) << "";
    // Blanks around the typed number are ignored, so " 3 " finds id 503.
    QTest::newRow("lot typed with blanks") << " 3 " << "5" << ok << qint64(503) << "";
    QTest::newRow("lot not in the order") << "9" << "5" << notInOrder << qint64(0)
                                          << "Lote de Abate 9 não informado na Matéria-Prima da OP!";
    // Text that is not a number is reported as a lot missing from the order, with the typed text
    // quoted verbatim. The id stays 0.
    QTest::newRow("lot number not a number") << "2'--" << "5" << notInOrder << qint64(0)
                                             << "Lote de Abate 2'-- não informado na Matéria-Prima da OP!";
    // The pieces are checked before the lot, so 0 pieces with lot 9, which is not in the order,
    // gives NoPieces. Negative and non-numeric pieces give NoPieces too.
    QTest::newRow("0 pieces: lot not looked up") << "9" << "0" << noPieces << qint64(0) << pieces;
    QTest::newRow("negative pieces") << "2" << "-1" << noPieces << qint64(0) << pieces;
    QTest::newRow("pieces not a number") << "2" << "x" << noPieces << qint64(0) << pieces;
}

void EntryChoiceTest::slaughterLotRow()
{
    QFETCH(QString, numero);
    QFETCH(QString, pecas);
    QFETCH(int, outcome);
    QFETCH(qint64, id);
    QFETCH(QString, message);
    const QVector<OrderSlaughterLot> lots = {{2, 502, QStringLiteral("7001")}, {3, 503, QStringLiteral("7001")}};
    const SlaughterLotRowCheck c = checkSlaughterLotRow(numero, pecas, lots);
    QCOMPARE(int(c.outcome), outcome);
    QCOMPARE(c.idLoteAbate, id);
    QCOMPARE(c.message, message);
    // The message for empty lots is a fixed text, checked on every row.
    QCOMPARE(confirmEmptyLotsMessage(), QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
}

void EntryChoiceTest::piecesWhenARowIsStored_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("result");
    // The expected values fit this rule. A new row adds its pieces: 4 + 3 = 7. An edited row with
    // changed pieces removes the old count from the field, floored at 0, then adds the new one:
    // max(0, 4 - 5) + 3 = 3 and 10 - 2 + 6 = 14. An edited row with the same count just adds it:
    // 10 + 2 = 12.
    QTest::newRow("new row adds its pieces") << 4 << 3 << 0 << false << 7;
    QTest::newRow("row edited 5 to 3 while the field shows 4: never negative") << 4 << 3 << 5 << true << 3;
    QTest::newRow("row edited 2 to 6 while the field shows 10") << 10 << 6 << 2 << true << 14;
    QTest::newRow("edited row, pieces unchanged: added") << 10 << 2 << 2 << true << 12;
}

void EntryChoiceTest::piecesWhenARowIsStored()
{
    QFETCH(int, field);
    QFETCH(int, row);
    QFETCH(int, old);
    QFETCH(bool, edited);
    QFETCH(int, result);
    QCOMPARE(piecesAfterRowStored(field, row, old, edited), result);
    // Every entry is added, zeros included: 5 + 3 + 0 = 8, and an empty list gives 0.
    QCOMPARE(sumOfPieces({5, 3, 0}), 8);
    QCOMPARE(sumOfPieces({}), 0);
}

// Runs every slot under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(EntryChoiceTest)
#include "entry_choice_test.moc"
