/*
 * Holds the box-reversal dialog's statements and the rules around it: finding a box still in stock
 * by its number or its pre-label, cutting the box number out of a barcode by the configured
 * layout, the reading options, the origin and time-limit messages, the second-copy decision and
 * its layouts, and the reversal itself. executaEstorno is the only function here that writes:
 * inside one transaction it locks the box row, refuses a missing, reversed or shipped box, frees
 * what points at the box (shelf, pre-label, internal labels, manufacturing processes) and then
 * calls the server's reversal routine. The other functions are pure and feed the dialog's
 * decisions before or after that call.
 */
#include "rules/reversal_rules.h"

#include "core/text.h"
#include "db/connection.h"
#include "db/db_error.h"

#include <cmath>

namespace station {

namespace reversal_sql {

// The detail columns of a box still in stock (the dialog's two lookups share them).
#define DETAIL_COLUMNS                                                                             \
    "LE.numero_caixa, LE.data_producao, LE.peso, PL.numero_lote, LE.data_validade, LE.quantidade, " \
    "LE.tara_total, LE.exclui_estoque, to_char(P.codigo_produto, 'FM00000000') AS codigo_produto, "  \
    "P.codigo_produto AS cod_produto, P.descricao, P.id_embalagem, P.registro_rotulo, "            \
    "P.descricao_ministerio, P.quantidade_embalagem, EMB.peso AS peso_embalagem, " \
    "LE.tara_caixa, LE.reprocessamento, LE.peso + COALESCE(LE.tara_total, 0) AS peso_bruto, "      \
    "LE.peso AS peso_liquido, CASE WHEN LE.segunda_via = 1 THEN '2ª VIA' ELSE '' END AS segunda_via, " \
    "LE.sequencial_produto, LE.codigo_almoxarifado, LE.id_lote_entrada, LE.tipo_movimento, "        \
    "LE.especie_movimento, LE.id_idioma, LE.usuario_criacao, LE.cancelado, LE.id_linha_producao, " \
    "LE.id_lote_anterior, LE.id_tabela_pcp, "                                                      \
    "COALESCE(LE.pesagem_gerada_processo_autom, 0) AS pesagem_gerada_processo_autom, "             \
    "LE.data_etiqueta, "                                                                           \
    "CAST(extract(epoch FROM LOCALTIMESTAMP(0) - LE.data_etiqueta) AS bigint) AS limite_segundos_etiqueta "

// Every join but the product's is LEFT, so a box whose material, packaging, lot parameter or item
// row is missing still returns, with nulls in those columns.
#define DETAIL_JOINS                                                                               \
    "  JOIN VORDA_VEN.PRODUTO P ON P.sequencial_produto = LE.sequencial_produto "                  \
    "  LEFT JOIN VORDA_MAT.MATERIAL M ON M.codigo_material = P.codigo_material "                   \
    "  LEFT JOIN VORDA_VEN.EMBALAGEM EMB ON EMB.id_embalagem = P.id_embalagem "                    \
    "  LEFT JOIN VORDA_PCP.PARAMETRO_LOTE PL ON PL.id_parametro_lote = LE.id_parametro_lote "      \
    "  LEFT JOIN VORDA_PCP.ITEM_TABELA_PCP I ON I.id_item_tabela_pcp = LE.id_item_tabela_pcp "

// :pre_etiqueta decides which branch of the union can return rows: 0 finds the box by its number,
// 1 by the pre-label id of an automatic production that already has a box. The final filter keeps
// only boxes neither shipped nor tied to an order lot item; a reversed box is not excluded here.
// The shared limite_segundos_etiqueta column holds the seconds elapsed since the label.
const QString Q_Etiqueta = QStringLiteral(
    "WITH caixa AS ( "
    "  SELECT LE.id_lote_entrada, NULL::text AS mensagem_erro, NULL::integer AS id_pre_etiqueta "
    "    FROM VORDA_PCP.LOTE_ENTRADA LE "
    "   WHERE CAST(:pre_etiqueta AS integer) = 0 AND LE.numero_caixa = CAST(:numero_caixa AS text) "
    "  UNION ALL "
    "  SELECT PA.id_lote_entrada, PA.mensagem_erro::text, PA.id_pre_etiqueta "
    "    FROM VORDA_PCP.PRODUCAO_AUTOMATICA PA "
    "   WHERE CAST(:pre_etiqueta AS integer) = 1 AND PA.id_lote_entrada IS NOT NULL "
    "     AND PA.id_pre_etiqueta::text = CAST(:numero_caixa AS text)) "
    "SELECT /*PRG# 4902*/ " DETAIL_COLUMNS ", C.mensagem_erro, C.id_pre_etiqueta "
    "  FROM caixa C JOIN VORDA_PCP.LOTE_ENTRADA LE ON LE.id_lote_entrada = C.id_lote_entrada "
    DETAIL_JOINS
    " WHERE LE.expedido = 0 AND LE.id_item_pedido_lote IS NULL");

// The box with the highest box number of a product that is production, not shipped and not
// reversed; the two null columns give it the same row shape as Q_Etiqueta.
const QString Q_ProdutoUltimaCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ " DETAIL_COLUMNS ", NULL::text AS mensagem_erro, NULL::integer AS id_pre_etiqueta "
    "  FROM VORDA_PCP.LOTE_ENTRADA LE " DETAIL_JOINS
    " WHERE P.codigo_produto = CAST(:codigo_produto AS integer) AND LE.producao = 1 AND LE.expedido = 0 "
    "   AND LE.estorno = 0 "
    " ORDER BY LE.numero_caixa DESC LIMIT 1");

// An empty :coluna_relacionada returns every item of the barcode parameter; otherwise only that
// column's position and digit count.
const QString Q_ParametoCodigoBarras = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.coluna_relacionada, I.posicao, I.qtd_digitos "
    "  FROM VORDA_PCP.PARAMETRO_CODIGO_BARRAS PCB "
    "  JOIN VORDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I ON I.id_parametro_codigo_barras = PCB.id_parametro_codigo_barras "
    " WHERE PCB.campo_chave = CAST(:campo_chave AS integer) "
    "   AND (CAST(:coluna_relacionada AS text) = '' OR I.coluna_relacionada = CAST(:coluna_relacionada AS text))");

// A company without a row returns nothing; a null flag reads as 0.
const QString ImprimeEmpresa = QStringLiteral(
    "SELECT /*PRG# 4902*/ COALESCE(imprime_empresa, 0) AS imprime_empresa "
    "  FROM VORDA_PCP.PARAMETRO_NUMERO_ETIQUETA WHERE codigo_empresa = :codigo_empresa");

const QString SituacaoOrdem = QStringLiteral(
    "SELECT /*PRG# 4902*/ situacao FROM VORDA_PCP.TABELA_PCP WHERE id_tabela_pcp = :id_tabela_pcp");

// The search texts keep marker comments where a WHERE and an ORDER BY clause are inserted.
const QString PesquisaProduto = QStringLiteral(
    "SELECT codigo_produto \"Código\", descricao \"Descrição\"\nFROM vorda_ven.produto\n"
    "/* Clausula WHERE */\n/* Clausula ORDER BY */");
const QString PesquisaMotivoEstorno = QStringLiteral(
    "SELECT ID_MOTIVO_ESTORNO \"Código\", DESCRICAO \"Descrição\"\nFROM VORDA_PCP.MOTIVO_ESTORNO_PRODUCAO\n"
    "/* Clausula WHERE */\n/* Clausula ORDER BY */");
const QString PesquisaMotivoSegundaVia = QStringLiteral(
    "SELECT ID_MOTIVO_SEGUNDA_VIA \"Código\", DESCRICAO \"Descrição\"\nFROM VORDA_PCP.MOTIVO_SEGUNDA_VIA\n"
    "/* Clausula WHERE */\n/* Clausula ORDER BY */");

// Origin, layout and the layout's active flag prefer the order's and the item's values and fall
// back to the lot parameter's and the material's; possui_pre_etiqueta is 1 when any automatic
// production row points at the box.
const QString Q_Produto = QStringLiteral(
    "SELECT /*PRG# 4902*/ LE.id_lote_entrada, LE.numero_caixa, P.codigo_produto, LE.segunda_via, "
    "       LE.estorno, LE.expedido, LE.id_idioma, LE.id_tabela_pcp, "
    "       COALESCE(T.origem, PL.origem) AS origem, "
    "       COALESCE(LI.ativo, LM.ativo) AS ativo, "
    "       COALESCE(I.id_layout_exp, M.id_layout_exp) AS id_layout_exp, "
    "       I.id_layout_exp_secundario, COALESCE(P.utiliza_pre_pesagem, 0) AS utiliza_pre_pesagem, "
    "       CASE WHEN EXISTS (SELECT 1 FROM VORDA_PCP.PRODUCAO_AUTOMATICA PA "
    "                          WHERE PA.id_lote_entrada = LE.id_lote_entrada) THEN 1 ELSE 0 END AS possui_pre_etiqueta "
    "  FROM VORDA_PCP.LOTE_ENTRADA LE "
    "  JOIN VORDA_VEN.PRODUTO P ON P.sequencial_produto = LE.sequencial_produto "
    "  LEFT JOIN VORDA_MAT.MATERIAL M ON M.codigo_material = P.codigo_material "
    "  LEFT JOIN VORDA_PCP.ITEM_TABELA_PCP I ON I.id_item_tabela_pcp = LE.id_item_tabela_pcp "
    "  LEFT JOIN VORDA_PCP.TABELA_PCP T ON T.id_tabela_pcp = LE.id_tabela_pcp "
    "  LEFT JOIN VORDA_PCP.PARAMETRO_LOTE PL ON PL.id_parametro_lote = LE.id_parametro_lote "
    "  LEFT JOIN VORDA_VEN.LAYOUT_EXP LI ON LI.id_layout_exp = I.id_layout_exp "
    "  LEFT JOIN VORDA_VEN.LAYOUT_EXP LM ON LM.id_layout_exp = M.id_layout_exp "
    " WHERE LE.numero_caixa = :numero_caixa");

// quantidade counts every box on the box's pallet, this one included, which is why perguntaPallet
// asks only above 1.
const QString PalletDaCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ PAL.situacao, PAL.id_pallet, "
    "       (SELECT count(*) FROM VORDA_PCP.LOTE_ENTRADA X WHERE X.id_pallet = PAL.id_pallet) AS quantidade "
    "  FROM VORDA_PCP.PALLET PAL JOIN VORDA_PCP.LOTE_ENTRADA LE ON LE.id_pallet = PAL.id_pallet "
    " WHERE LE.numero_caixa = :numero_caixa");

// The first row of the summary of this terminal's boxes (the same rows, newest first).
const QString Q_UltimaEtiqueta = QStringLiteral(
    "SELECT /*PRG# 4902*/ LE.ID_LOTE_ENTRADA, COALESCE(LE.NUMERO_CAIXA, '0') AS ULTIMA_ETIQUETA, "
    "       LE.ID_ITEM_TABELA_PCP, LE.ID_TABELA_PCP, LE.DATA_ETIQUETA "
    "  FROM VORDA_PCP.LOTE_ENTRADA LE "
    "  JOIN VORDA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO "
    "  JOIN VORDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP "
    " WHERE LE.PRODUCAO = 1 AND LE.ESTORNO = 0 AND L.CODIGO_EMPRESA = :codigo_empresa "
    "   AND (CAST(:id_tabela_pcp AS integer) = 0 OR LE.ID_TABELA_PCP = CAST(:id_tabela_pcp AS integer)) "
    "   AND T.ORIGEM = :origem AND LE.NOME_TERMINAL = :nome_terminal "
    " ORDER BY LE.DATA_ETIQUETA DESC, LE.ID_LOTE_ENTRADA DESC");

// The number of second copies already registered for the box, compared against the limit in
// decideSegundaVia.
const QString ContaSegundaVia = QStringLiteral(
    "SELECT /*PRG# 4902*/ count(*) AS quantidade FROM VORDA_PCP.SEGUNDA_VIA WHERE id_lote_entrada = :id_lote_entrada");

#undef DETAIL_COLUMNS
#undef DETAIL_JOINS

} // namespace reversal_sql

namespace {

// Null, invalid and all-blank values count as empty.
bool vazioTexto(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// The reversal's own statements (one transaction).
const QString kTravaCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ estorno, expedido, btrim(numero_caixa) AS numero_caixa "
    "  FROM VORDA_PCP.LOTE_ENTRADA WHERE id_lote_entrada = :id_lote_entrada FOR UPDATE");
const QString kLiberaPrateleira = QStringLiteral(
    "UPDATE /*PRG# 4902*/ vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = :id_lote_entrada");
const QString kApagaProcessos = QStringLiteral(
    "SELECT /*PRG# 4902*/ PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(CAST(:id_lote_entrada AS double precision))");
// mensagem_erro records on the freed pre-label that it was reversed, with the motive's
// description.
const QString kLiberaPreEtiqueta = QStringLiteral(
    "UPDATE /*PRG# 4902*/ VORDA_PCP.PRODUCAO_AUTOMATICA SET id_lote_entrada = NULL, mensagem_erro = :mensagem_erro "
    " WHERE id_lote_entrada = :id_lote_entrada");
const QString kSoltaEtiquetasInternas = QStringLiteral(
    "UPDATE /*PRG# 4902*/ VORDA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = NULL "
    " WHERE ID_LOTE_ENTRADA = CAST(:id_lote_entrada AS double precision)");
// The motive is bound as a SQL null when it is empty, else as a number.
const QString kEstornaLoteEntrada = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_lote_entrada.estorna_lote_entrada("
    "CAST(:id_lote_entrada AS double precision), CAST(:id_motivo_estorno AS double precision))");

} // namespace

// A reading form that is null or blank means the user may not reverse at all.
bool semDireitoEstorno(const QVariant &formaLeitura)
{
    return vazioTexto(formaLeitura);
}

OpcoesLeitura opcoesLeitura(const QString &formaLeitura)
{
    const QString f = formaLeitura.trimmed();
    OpcoesLeitura o;
    // "L" alone disables manual entry, "M" alone disables the reader; any other value, blank
    // included, allows both.
    o.manualHabilitado = o.manualMarcado = f != QLatin1String("L");
    o.leitorHabilitado = o.leitorMarcado = f != QLatin1String("M");
    // Radio buttons: "Leitor" selected last wins when both are allowed.
    if (o.leitorMarcado)
        o.manualMarcado = false;
    return o;
}

CaixaDoCodigo caixaDoCodigo(const QString &codigo, const LayoutCodigoBarras &layout, bool imprimeEmpresa)
{
    CaixaDoCodigo r;
    // Both the position and the digit count must be configured; either one missing marks the code
    // invalid and leaves the number empty.
    if (!layout.posicaoCaixa || !layout.digitosCaixa) {
        r.invalido = true;
        return r;
    }
    int digitos = *layout.digitosCaixa;
    // When the company is printed, its factory digits belong to the box number: 6 box digits and 2
    // factory digits cut 8 characters.
    if (imprimeEmpresa)
        digitos += layout.digitosFabrica.value_or(0);
    r.numero = txt::copy(txt::trim(codigo), *layout.posicaoCaixa, digitos);
    // completo is false when fewer characters than expected could be cut, as with a code read
    // short.
    r.completo = r.numero.size() == digitos;
    return r;
}

// Unknown or blank origins give an empty area, which mensagemOrigem turns into no message.
QString areaDaOrigem(const QString &origem)
{
    const QString o = origem.trimmed();
    if (o == QLatin1String("M"))
        return QStringLiteral("Miúdos");
    if (o == QLatin1String("P"))
        return QStringLiteral("Desossa");
    if (o == QLatin1String("E"))
        return QStringLiteral("Embutidos");
    if (o == QLatin1String("I"))
        return QStringLiteral("Industrializados");
    if (o == QLatin1String("T"))
        return QStringLiteral("Tendal");
    return {};
}

QString mensagemOrigem(const QString &caixa, const QString &origemCaixa)
{
    const QString area = areaDaOrigem(origemCaixa);
    if (area.isEmpty())
        return {};
    const QString o = origemCaixa.trimmed();
    // "Desossa" takes the feminine "pela"; every other area takes "pelo".
    const bool feminino = o == QLatin1String("P");
    return QStringLiteral("A Etiqueta ") + caixa.trimmed() + QStringLiteral(" deverá ser estornada ")
           + (feminino ? QStringLiteral("pela ") : QStringLiteral("pelo ")) + area + QStringLiteral("!");
}

bool dentroDoLimite(qint64 limiteSegundos, qint64 segundosDecorridos)
{
    // Inclusive: with a limit of 300 seconds, a box 300 seconds old can still be reversed, one 301
    // seconds old cannot.
    return !(limiteSegundos < segundosDecorridos);
}

// The singular "parametrizado" is used only for a limit of exactly one second.
QString mensagemLimiteTempo(qint64 limiteSegundos, const QString &dataEtiqueta)
{
    return QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.") + QLatin1Char('\n')
           + QStringLiteral("A mesma ultrapassou o limite de ") + txt::segundos(double(limiteSegundos))
           + (limiteSegundos == 1 ? QStringLiteral(" parametrizado") : QStringLiteral(" parametrizados"))
           + QStringLiteral(". Data Produção Etiqueta: ") + dataEtiqueta + QStringLiteral("!");
}

QString mensagemFinalEstorno(const QVariant &utilizaWfProducao)
{
    // Only a value that reads as 0 reverses at once; null, blank or any nonzero value sends the
    // reversal for approval.
    const bool imediato = !vazioTexto(utilizaWfProducao) && utilizaWfProducao.toDouble() == 0;
    return imediato ? QStringLiteral("Estorno de Etiqueta realizado com sucesso!")
                    : QStringLiteral("Estorno encaminhado para aprovação!");
}

// No pallet, or a pallet in situation "I", asks nothing; otherwise the question comes only when
// the pallet holds boxes besides this one.
bool perguntaPallet(const QString &situacao, const QVariant &idPallet, qint64 caixasNoPallet)
{
    if (vazioTexto(idPallet))
        return false;
    if (situacao.trimmed() == QLatin1String("I"))
        return false;
    return caixasNoPallet > 1;
}

void executaEstorno(db::Connection &c, const PedidoEstorno &pedido, const std::function<void()> &antesDaRotina)
{
    const QString caixa = pedido.numeroCaixa.trimmed();
    const db::Params id{{QStringLiteral("id_lote_entrada"), pedido.idLoteEntrada}};
    QString recusa;
    // Any db::DbError inside, from a statement, a server routine or the callback, becomes an
    // EstornoRecusado saying the box was not changed, and the transaction is left without commit.
    try {
        db::Transaction t(c);
        // The box row stays locked until the end: a second terminal waits here and then
        // finds the box reversed.
        const db::Result r = c.execPrepared(kTravaCaixa, id);
        // Refusals are tested in order (missing, then already reversed, then shipped) and only
        // recorded, so the transaction ends uncommitted and the throw after the try reports the
        // text.
        if (r.rowCount() == 0)
            recusa = QStringLiteral("Número de Etiqueta inexistente! [") + caixa + QStringLiteral("]");
        else if (r.value(0, QStringLiteral("estorno")).toDouble() != 0)
            recusa = QStringLiteral("A Etiqueta ") + caixa + QStringLiteral(" já passou pelo Estorno!");
        else if (r.value(0, QStringLiteral("expedido")).toDouble() != 0)
            recusa = QStringLiteral("A Etiqueta ") + caixa + QStringLiteral(" já foi Expedida!");
        if (recusa.isEmpty()) {
            // Everything that points at the box is freed before the server's reversal routine
            // runs: shelf, manufacturing processes, pre-label when asked, internal labels.
            c.execPrepared(kLiberaPrateleira, id);
            c.execPrepared(kApagaProcessos, id);
            if (pedido.liberaPreEtiqueta)
                c.execPrepared(kLiberaPreEtiqueta,
                               {{QStringLiteral("id_lote_entrada"), pedido.idLoteEntrada},
                                {QStringLiteral("mensagem_erro"),
                                 QStringLiteral("REGISTRO ESTORNADO - < ") + pedido.descricaoMotivo + QStringLiteral(" > ")}});
            c.execPrepared(kSoltaEtiquetasInternas, id);
            // The callback runs inside the transaction with the box still locked, after the
            // releases and just before the reversal routine.
            if (antesDaRotina)
                antesDaRotina();
            c.execPrepared(kEstornaLoteEntrada,
                           {{QStringLiteral("id_lote_entrada"), pedido.idLoteEntrada},
                            {QStringLiteral("id_motivo_estorno"),
                             vazioTexto(pedido.idMotivoEstorno) ? QVariant() : QVariant(pedido.idMotivoEstorno.toDouble())}});
            // Committing here is the only successful exit; every other path ends in
            // EstornoRecusado.
            t.commit();
            return;
        }
    } catch (const db::DbError &e) {
        throw EstornoRecusado(QStringLiteral("Estorno não realizado! A Etiqueta ") + caixa
                              + QStringLiteral(" não foi alterada.") + QLatin1Char('\n') + e.message());
    }
    // Reached only with a refusal text, after the transaction object has gone out of scope without
    // commit.
    throw EstornoRecusado(recusa);
}

DecisaoSegundaVia decideSegundaVia(int limite, qint64 copiasRegistradas, bool caixaJaCopiada)
{
    DecisaoSegundaVia d;
    // The limit shows once the registered copies reach it: limit 2 with 2 copies shows it, and a
    // limit of 0 shows it for any count.
    d.mostraLimite = !(limite > copiasRegistradas);
    // Printing is refused only when the limit is reached and this box was already copied; a box
    // not yet copied still prints at the limit.
    d.imprime = !(caixaJaCopiada && d.mostraLimite);
    return d;
}

QString mensagemLimiteSegundaVia(const QString &caixa, int limite)
{
    return QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + caixa
           + QStringLiteral("\" foi atingida. Limite: ") + QString::number(limite);
}

LayoutsCopia layoutsCopia(bool layoutPadrao, const QVariant &layoutCaixa, const QVariant &secundarioCaixa,
                          double layoutEstacao, double secundarioEstacao)
{
    // The box's own layouts are used only with the standard-layout option and a box layout set; a
    // missing secondary then reads 0. Otherwise the station's pair is used, even when the box has
    // layouts.
    if (layoutPadrao && !vazioTexto(layoutCaixa))
        return {layoutCaixa.toDouble(), vazioTexto(secundarioCaixa) ? 0.0 : secundarioCaixa.toDouble()};
    return {layoutEstacao, secundarioEstacao};
}

QVariant idiomaCopia(int idiomaEstacao, const QVariant &idiomaCaixa)
{
    // A nonzero station language wins, then the box's language; with neither, the station's 0 is
    // returned.
    if (idiomaEstacao != 0)
        return idiomaEstacao;
    if (!vazioTexto(idiomaCaixa))
        return idiomaCaixa;
    return idiomaEstacao;
}

} // namespace station
