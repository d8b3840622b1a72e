#pragma once
// The checks product entry runs on a product once its order is known, in their order and
// with their messages: the EAN registration and the material block (either refuses the
// product), then the checks on its details (terminal without scale, packaging, bone-in line,
// the order item's lot), which report and, except where noted, let entry continue.

#include <QString>
#include <QVariant>
#include <QVector>

namespace station {

// One message of product entry and what the window does around it.
struct EntryMessage {
    enum Window {
        StationMessage,     // station message window: text in its panel, only "&OK"
        StandardMessage,    // TF_MensagemPadrao
        ReplaceOrderQuestion, // station message window, OK hidden, "&Não" shown: OK runs
                              // LocalizaProximaOrdem, otherwise focus the product field
    };
    Window window = StationMessage;
    QString text;
    int fontSize = 15;
    bool switchScaleOff = false;    // Desliga before the message
    bool reset = false;             // lot captions emptied, focus Edit2, codigo_produto_old cleared
    bool clearOrderChoice = false;  // cmbPrioridadeOP set to 0 as part of the reset
    bool stops = false;             // product entry ends here (silently after the message)
};

// What the registration queries tell of the product (ProdutoVerificacoes).
struct ProductRegistration {
    bool possuiEan = false;         // at least one EAN of any company
    bool materialBloqueado = false; // the material's latest blocking row is of type "B"
};
// The first refusal of the registration checks, or nothing (empty text) when both pass.
EntryMessage registrationRefusal(const ProductRegistration &reg);

// The details of the product taken up (Q_DetalhesProduto) and the station around it.
struct ProductDetailFacts {
    bool terminalSemPortaSerial = false;   // TerminalSemPortaSerial = 1
    int permitePesoPadrao = 0;             // product's permite_peso_padrao
    bool hasDetails = false;               // Q_DetalhesProduto has a row
    bool scaleFileAndSerialScale = false;  // a scale file and a serial scale are configured
    QString loginOrigin;                   // the login's v_origem: "D", "E", "M", "I", "T"
    QVariant idEmbalagem;                  // null: no packaging
    QString produtoOrigem;                 // ORIGEM of the product's line
    bool itemHasLot = false;               // the item fixes a production lot
    bool userChoseLot = false;             // gerandoCaixaEmLoteEspecificadoPeloUsuario
    QString numeroLote;                    // the item lot's number
    QVariant lotDescription;               // its DESCRICAO (null: refused)
};
// The messages of the detail checks in their order; the last one may stop entry.
QVector<EntryMessage> detailChecks(const ProductDetailFacts &f);

// Font size of the product description (Label5) on lines other than "T": 24 up to 30
// characters, 21 up to 40, 18 above.
int descriptionFontSize(const QString &descricao);

} // namespace station
