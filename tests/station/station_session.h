#pragma once
// Opening the station as the operator does in the station tests: the login window on a line,
// the password and Enter, then `inspect` on the station window while it is open; the station
// is closed afterwards.

#include "login/login_window.h"
#include "station/station_window.h"
#include "support/modal_helper.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace testsupport {

enum class StationClose { Reject, Escape, Close };

struct StationLogin {
    QString line = QStringLiteral("DESOSSA");
    int timeoutMs = 60000;                          // the modal helper's limit
    StationClose close = StationClose::Reject;      // how the station is left after `inspect`
    bool activate = true;                           // the station made the active window first
    std::function<void(ModalHelper &)> before;      // windows expected before the station shows
    bool loginGone = false;                         // the login window must be closed at the end

    StationLogin &onLine(const QString &l) { line = l; return *this; }
    StationLogin &waiting(int ms) { timeoutMs = ms; return *this; }
    StationLogin &closedBy(StationClose c) { close = c; return *this; }
    StationLogin &inactive() { activate = false; return *this; }
    StationLogin &expecting(std::function<void(ModalHelper &)> b) { before = std::move(b); return *this; }
    StationLogin &loginClosed() { loginGone = true; return *this; }
};

// Logs in with `password` and runs `inspect` on the open station (nothing is expected of the
// station when `inspect` is empty).
inline void openStation(const QString &password, const StationLogin &how,
                        const std::function<void(station::TF_ImpressaoEtiquetas *)> &inspect)
{
    station::TF_ImpressaoEtiquetasLogin login;
    login.show();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.DBLookupComboBox2->setCurrentIndex(login.DBLookupComboBox2->findText(how.line));
    QTest::keyClicks(login.Edit2, password);
    ModalHelper modal(how.timeoutMs);
    if (how.before)
        how.before(modal);
    if (inspect) {
        modal.next<station::TF_ImpressaoEtiquetas>([&](station::TF_ImpressaoEtiquetas *w) {
            if (how.activate) {
                QApplication::setActiveWindow(w);
                QVERIFY(QTest::qWaitForWindowActive(w));
            }
            inspect(w);
            if (!w->isVisible())
                return;
            switch (how.close) {
            case StationClose::Reject:
                w->reject();
                break;
            case StationClose::Escape:
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case StationClose::Close:
                w->close();
                break;
            }
        });
    }
    QTest::keyClick(login.Edit2, Qt::Key_Return);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    if (how.loginGone)
        QVERIFY(!login.isVisible());
}

// The product entry's order and product-details queries as the station tests need them: the
// order items of the product (with their pallet columns), and the product details for the
// order, item, product code and origin.
inline const QString kStandInOrdemProducao = QStringLiteral(
    "SELECT I.ID_TABELA_PCP, I.ID_TABELA_PCP || ' - OP' AS DESCRICAO, I.ID_ITEM_TABELA_PCP, I.SITUACAO, "
    "       I.IMPRIME_ETIQUETA_PALLET, I.ID_LAYOUT_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET, "
    "       CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C' THEN 'Cx' ELSE 'Kg' END AS UNIDADE_PRODUZIDA_PALLET, "
    "       COALESCE(I.ENDERECAR_AUTOMATICAMENTE, 0) AS ENDERECAR_AUTOMATICAMENTE, I.ID_ENDERECO_ALMOXARIFADO, "
    "       I.PALLET_DISTINTO, NULL::integer AS CODIGO_ALMOXARIFADO "
    "  FROM VORDA_PCP.ITEM_TABELA_PCP I JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
    " WHERE P.CODIGO_PRODUTO = :codigo_produto AND I.SITUACAO <> 'C' ORDER BY I.PRIORIDADE_PRODUCAO");
inline const QString kStandInDetalhesProduto = QStringLiteral(
    "SELECT P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.DESCRICAO, P.TIPO_UNIDADE_MEDIDA, P.EXIGE_ETIQUETA_INTERNA, "
    "       P.LOTE_ABATE_ETIQUETA, P.RETORNO_MP_ETIQUETA_POR_PECA, I.QTD_MINIMA_PECAS, I.QTD_MAXIMA_PECAS, "
    "       I.ID_ORDEM_VENDA, I.SEQUENCIAL_PEDIDO, I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, I.ID_IDIOMA, I.DATA_VALIDADE, "
    "       I.DIAS_VALIDADE, I.DIAS_CONGELAMENTO, I.SEXO, I.DATA_ABATE, I.DATA_ETIQUETA, I.DATA_PRODUCAO, "
    "       I.ID_PARAMETRO_LOTE, P.ID_EMBALAGEM, 0 AS PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO, "
    "       0 AS QUANTIDADE_EMBALAGEM, P.PESO_BRUTO, P.PESO_LIQUIDO, 0 AS LIMITE_MINIMO_PESO, "
    "       0 AS LIMITE_MAXIMO_PESO, P.TIPO_CLASSIFICACAO, 0 AS UTILIZA_GANCHEIRA, 0 AS TARA_GANCHEIRA, "
    "       0 AS TARA_CARRETILHA, NULL::text AS OPERACAO_LOTE, NULL::numeric AS NUMERO_LOTE, "
    "       CAST(:origem AS text) AS ORIGEM, 'P'::text AS OPERACAO, 0 AS LIMITE_PESO, "
    "       P.VARIACAO_PESO_PADRAO_MINIMO, P.VARIACAO_PESO_PADRAO_MAXIMO, 0 AS UTILIZA_PRE_PESAGEM "
    "  FROM VORDA_VEN.PRODUTO P "
    "  LEFT JOIN VORDA_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
    "        AND I.ID_TABELA_PCP = :ordem_producao AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp "
    " WHERE P.CODIGO_PRODUTO = :codigo_produto AND CAST(:origem AS text) IS NOT NULL");

} // namespace testsupport
