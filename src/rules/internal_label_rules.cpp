/*
 * Checks internal-label readings for a box and drives the keyboard reader's QR capture.
 * verificaEtiquetaInterna runs, in a fixed order, the checks that need no database: already in the
 * list, length, numeric parts, same product as the current row and same order item. It ends with
 * Consultar when the code should be looked up with Q_EtiquetaInterna, and recusaEtiquetaCadastrada
 * then judges that lookup's answer. CapturaQrCode keeps state between keys and tells the window,
 * key by key, what to do with the field. The refusal texts and the lookup statement are defined
 * here too.
 */
#include "rules/internal_label_rules.h"

#include "core/error.h"
#include "core/text.h"
#include "rules/barcodes.h"

namespace station {

namespace {

// A part of the code as a number; anything else is the conversion error.
qint64 parteNumerica(const QString &codigo, int inicio, int tamanho)
{
    // Positions start at 1, as in the header's character ranges, so (1, 10) is the order-item
    // part.
    const QString parte = txt::copy(codigo, inicio, tamanho);
    bool ok = false;
    const qint64 n = parte.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(parte));
    return n;
}

} // namespace

VerificacaoEtiqueta verificaEtiquetaInterna(const QString &codigo, const QVector<TEtiquetaInterna> &lista,
                                            qint64 idItemTabelaPcp)
{
    VerificacaoEtiqueta v;
    // An empty field returns Vazio with no message and no product, so nothing is shown.
    if (codigo.isEmpty())
        return v;
    // From here on, every early return is a refusal that carries its message.
    v.resultado = VerificacaoEtiqueta::Recusada;
    // The duplicate check comes before the length check, so rereading an accepted label always
    // reports JaLida.
    for (const TEtiquetaInterna &e : lista)
        if (e.CODIGO_BARRA == codigo) {
            v.mensagem = internal_msg::JaLida;
            return v;
        }
    if (codigo.size() != internalLabelLength) {
        v.mensagem = internal_msg::TamanhoInvalido;
        return v;
    }
    // All three parts are converted before any comparison, so a letter anywhere in the code raises
    // the conversion error. The last part's value is discarded. Example: "0000012345" + "00001234"
    // + "0007" gives item 12345 and product 1234.
    const qint64 item = parteNumerica(codigo, 1, 10);
    v.produto = parteNumerica(codigo, 11, 8);
    parteNumerica(codigo, 19, 4);
    // The box's product is that of the last row read. An empty list gives 0, which skips the
    // product check, so the first label sets the product.
    const qint64 produtoAtual = lista.isEmpty() ? 0 : lista.last().CODIGO_PRODUTO;
    if (produtoAtual > 0 && v.produto != produtoAtual) {
        // The message shows the eight characters as read, leading zeros included.
        v.mensagem = internal_msg::outroProduto(txt::copy(codigo, 11, 8));
        return v;
    }
    if (item != idItemTabelaPcp) {
        v.mensagem = internal_msg::OutraOrdem;
        return v;
    }
    v.resultado = VerificacaoEtiqueta::Consultar;
    return v;
}

QString recusaEtiquetaCadastrada(const EtiquetaCadastrada &e)
{
    // A label with no row is refused before its box is considered.
    if (!e.encontrada)
        return internal_msg::NaoEncontrada;
    // A label already in a box is refused, and the message names that box.
    if (e.idLoteEntrada != 0)
        return internal_msg::jaEmCaixa(e.numeroCaixa);
    return QString();
}

CapturaQrCode::Acao CapturaQrCode::tecla(QChar key, bool enter)
{
    // Enter is always accepted, even in the middle of a capture, so the field's current content is
    // what gets confirmed.
    if (enter)
        return Aceita;
    // After Completa the capture stays at 22 characters, so every later key except Enter is
    // discarded until limpa() resets it.
    if (m_captura.size() == internalLabelLength)
        return Descarta;
    // "=" starts a capture only when none is running. During a capture it is not a digit, so it is
    // discarded.
    if (key == QLatin1Char('=') && !m_capturando) {
        m_captura.clear();
        m_capturando = true;
        return LimpaCampo;
    }
    // "&" stops the capture but keeps the digits collected so far; only limpa() or a new "="
    // clears them.
    if (key == QLatin1Char('&') && m_capturando) {
        m_capturando = false;
        return Descarta;
    }
    if (m_capturando) {
        // Non-digits typed during a capture are swallowed, so they never reach the field.
        if (key.isDigit()) {
            m_captura.append(key);
            if (m_captura.size() == internalLabelLength)
                return Completa;
        }
        return Descarta;
    }
    return Aceita;
}

namespace internal_msg {
const QString JaLida = QStringLiteral("Etiqueta já Lida!");
const QString TamanhoInvalido = QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!");
const QString OutraOrdem = QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !");
const QString NaoEncontrada = QStringLiteral("Etiqueta Interna não encontrada!");
const QString CancelaLeituras = QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");

QString outroProduto(const QString &produto)
{
    return QStringLiteral("Etiqueta pertence ao produto (") + produto + QStringLiteral("), diferente do produto da produção!");
}

QString jaEmCaixa(const QString &numeroCaixa)
{
    return QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") + numeroCaixa + QStringLiteral(")!");
}
} // namespace internal_msg

namespace internal_sql {
// COALESCE turns a label in no box into ID_LOTE_ENTRADA 0, the value EtiquetaCadastrada reads as
// no box. The LEFT JOIN keeps such labels, and their NUMERO_CAIXA is null.
const QString Q_EtiquetaInterna = QStringLiteral(
    "SELECT /*PRG# 4902*/ E.ID_ETIQUETA_INTERNA, E.CODIGO_BARRA, E.ID_ITEM_TABELA_PCP, E.SEQUENCIAL_PRODUTO, "
    "       COALESCE(E.ID_LOTE_ENTRADA, 0) AS ID_LOTE_ENTRADA, E.DATA_CRIACAO, L.NUMERO_CAIXA "
    "  FROM VORDA_PCP.ETIQUETA_INTERNA E "
    "  LEFT JOIN VORDA_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA "
    " WHERE E.CODIGO_BARRA = :codigo_barra");
} // namespace internal_sql

} // namespace station
