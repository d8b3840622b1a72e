#pragma once
// The label conference's rules that need no window: the internal-label record, the checks of
// one reading against the labels already read and the order item, the keyboard reader's QR
// capture, the messages and the lookup statement. Plain values; the conference window reads
// its field, calls these and writes back.
//
// Internal label code: exactly 22 characters; 1 to 10 the order item the piece was labelled
// for, 11 to 18 the product code, 19 to 22 a number not otherwise used.

#include <QString>
#include <QVector>

namespace station {

// One internal label read for the box.
struct TEtiquetaInterna {
    qint64 ID = 0;               // ID_ETIQUETA_INTERNA
    qint64 CODIGO_PRODUTO = 0;
    QString CODIGO_BARRA;
};

// The checks of a reading made before the label is looked up.
struct VerificacaoEtiqueta {
    enum Resultado {
        Vazio,         // empty field: nothing happens
        Recusada,      // `mensagem` says why
        Consultar,     // look the code up
    };
    Resultado resultado = Vazio;
    QString mensagem;
    qint64 produto = 0;          // characters 11 to 18
};
// `lista` is the list read so far; its last row is the current one. Characters 1 to 10,
// 11 to 18 and 19 to 22 of a 22-character code must be numbers: any other character raises
// station::Error (the conversion error the error window shows).
VerificacaoEtiqueta verificaEtiquetaInterna(const QString &codigo, const QVector<TEtiquetaInterna> &lista,
                                            qint64 idItemTabelaPcp);

// The answer of the lookup: no row, or the label with the box it already belongs to.
struct EtiquetaCadastrada {
    bool encontrada = false;
    qint64 id = 0;
    qint64 idLoteEntrada = 0;    // 0: in no box
    QString numeroCaixa;
};
// The refusal of a looked-up label; empty when it may be added.
QString recusaEtiquetaCadastrada(const EtiquetaCadastrada &e);

// The keyboard reader's QR capture: "=" while nothing is captured starts it (the field is
// cleared), "&" ends it, digits are collected while capturing; with 22 digits the field takes
// the capture and further keys other than Enter are discarded.
class CapturaQrCode {
public:
    enum Acao {
        Aceita,         // the key goes into the field
        LimpaCampo,     // capture started: empty the field, the key goes nowhere
        Descarta,       // the key goes nowhere
        Completa,       // the capture has 22 digits: the field takes codigo(), the key goes nowhere
    };
    Acao tecla(QChar key, bool enter);
    QString codigo() const { return m_captura; }
    bool capturando() const { return m_capturando; }
    void limpa() { m_captura.clear(); m_capturando = false; }

private:
    QString m_captura;
    bool m_capturando = false;
};

namespace internal_msg {
extern const QString JaLida;              // "Etiqueta já Lida!"
extern const QString TamanhoInvalido;
extern const QString OutraOrdem;
extern const QString NaoEncontrada;
extern const QString CancelaLeituras;     // the question of "&ESC - Cancela"
QString outroProduto(const QString &produto);
QString jaEmCaixa(const QString &numeroCaixa);
} // namespace internal_msg

namespace internal_sql {
// The internal label of a code with the number of the box it belongs to: :codigo_barra.
extern const QString Q_EtiquetaInterna;
} // namespace internal_sql

} // namespace station
