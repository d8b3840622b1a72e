// The label issue's rules: box number, print-date window, checks, weights, movement, dates and
// the request builder.

#include "rules/label_issue.h"

#include "core/text.h"

#include <cmath>

namespace station {

namespace {

// Invalid, null and blank-after-trim strings count as null, so "  " is null but a numeric 0 is
// not.
bool nulo(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

QDateTime meiaNoite(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A null or unconvertible value gives null; otherwise the time of day is dropped, so a timestamp
// at 14:30 becomes 00:00 of the same day.
QVariant dataOuNulo(const QVariant &v)
{
    if (nulo(v))
        return QVariant();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? QVariant(meiaNoite(dt.date())) : QVariant();
}

} // namespace

// Rounds to three decimals. Every weight below passes through here, so kilograms carry gram
// precision.
double arredonda3(double x)
{
    return txt::roundTo(x, 3);
}

// Null and numeric zero both become null, so 0, 0.0 and the string "0" all give null, while 42 is
// kept. A value that does not convert to a number is returned unchanged.
QVariant idOuNulo(const QVariant &id)
{
    if (nulo(id))
        return QVariant();
    bool ok = false;
    const double v = id.toDouble(&ok);
    if (ok && v == 0)
        return QVariant();
    return id;
}

// A blank format falls back to nine zeros, so sequence 123 gives "000000123". When imprimeEmpresa
// is 1, the factory code is padded to three digits and appended: factory "7" gives "000000123007".
// A factory code that is not a number counts as 0.
QString numeroCaixa(qint64 sequencia, const QString &formato, const QVariant &imprimeEmpresa,
                    const QString &codigoFabrica)
{
    const QString mascara = formato.trimmed().isEmpty() ? QStringLiteral("000000000") : formato;
    QString numero = txt::formatFloat(mascara, double(sequencia));
    if (!nulo(imprimeEmpresa) && imprimeEmpresa.toInt() == 1)
        numero += txt::formatFloat(QStringLiteral("000"), txt::strToFloatDef(codigoFabrica.trimmed(), 0));
    return numero;
}

namespace msg {
const QString EtiquetasInternas = QStringLiteral("É necessário informar as etiquetas Internas <F3> ");
const QString ConfirmarLotes = QStringLiteral("É necessário confirmar os Lotes <F3> ");
const QString ItemConcluido = QStringLiteral("Item já concluído!");
const QString OrdemInvalida = QStringLiteral(
    "Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo controle de Produção");
const QString DiasLimiteNaoParametrizado = QStringLiteral(
    "É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de produção, aba Pesagem Desossa");
const QString PesoNegativo = QStringLiteral("Peso Líquido inválido!\rVerifique o peso para não ser negativo");
const QString LerPreEtiqueta = QStringLiteral("É Necessário ler a Pré-Etiqueta!");
} // namespace msg

// The window is inclusive on both ends. With dias 3 and today the 10th it runs from the 7th to the
// 13th. An invalid date is never allowed, and a negative dias gives an empty window.
JanelaImpressao janelaDataImpressao(const QDate &data, const QDate &hoje, int dias)
{
    JanelaImpressao j;
    j.inicio = hoje.addDays(-dias);
    j.fim = hoje.addDays(dias);
    j.permitida = data.isValid() && data >= j.inicio && data <= j.fim;
    return j;
}

// Takes its bounds from the window and its day count from dias, so both must come from the same
// limit.
QString mensagemDataImpressao(const JanelaImpressao &janela, int dias)
{
    return QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ")
           + txt::dateToStr(janela.inicio) + QStringLiteral(" e ") + txt::dateToStr(janela.fim)
           + QStringLiteral(" conforme limite de ") + QString::number(dias)
           + QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!");
}

// Example: nominal 10, minimum variation 0.2 and maximum variation 0.3 give 9.800 to 10.300, and a
// net of 10.3004 rounds to 10.300 and is accepted.
FaixaPesoPadrao faixaPesoPadraoVariavel(double pesoLiquido, double nominal, double variacaoMinima,
                                        double variacaoMaxima)
{
    FaixaPesoPadrao f;
    f.inferior = arredonda3(nominal - variacaoMinima);
    f.superior = arredonda3(nominal + variacaoMaxima);
    // Compared in grams: 10.3 computed as 10.000 + 0.3 must still accept a net of 10.300.
    const double peso = arredonda3(pesoLiquido);
    f.dentro = peso >= f.inferior && peso <= f.superior;
    return f;
}

QString mensagemPesoPadraoVariavel(const FaixaPesoPadrao &faixa)
{
    const QString mascara = QStringLiteral("###,###,###,##0.000");
    return QStringLiteral("Peso Líquido Inválido\rDeve estar entre ") + txt::formatFloat(mascara, faixa.inferior)
           + QStringLiteral(" Kg e ") + txt::formatFloat(mascara, faixa.superior) + QStringLiteral(" Kg !");
}

double taraPadrao(const EntradaPesos &e)
{
    const double r = arredonda3(arredonda3(arredonda3(arredonda3(e.pTara) - arredonda3(e.pesoCarretilha))
                                           - arredonda3(e.pesoGancheira))
                                - arredonda3(e.pesoEmbalagemAgregado));
    return arredonda3(r + arredonda3(e.taraAgregada));
}

// Needs all three conditions. Pieces are truncated, so 2.9 counts as 2 and 1.9 as 1, which gives
// no per-piece labels.
bool etiquetasPorPeca(bool produtoRetornoPorPeca, bool loteRetorno, double pecas)
{
    return produtoRetornoPorPeca && loteRetorno && int(std::trunc(pecas)) > 1;
}

// Output weights are rounded to grams. The per-piece branch divides by the truncated piece count,
// which etiquetasPorPeca guarantees is at least 2.
PesosEtiqueta pesosEtiqueta(const EntradaPesos &e)
{
    PesosEtiqueta p;
    const double tara = taraPadrao(e);
    const int n = int(std::trunc(e.pecas));
    if (etiquetasPorPeca(e.retornoPorPeca, e.loteRetorno, e.pecas)) {
        // Example: a weighing of 12 with an aggregated tare of 0.6 over 3 pieces gives 4.000 net
        // and 4.200 gross per label. The return weight keeps the whole 12.
        p.pesoLiquido = arredonda3(e.pesoGravar / n);
        p.pesoBruto = arredonda3((e.pesoGravar + e.taraAgregada) / n);
        p.tara = arredonda3(tara / n);
        p.taraEmbalagem = arredonda3(e.taraEmbalagem / n);
        p.taraCaixa = arredonda3(e.pesoEmbalagemExterna / n);
        p.qtdPC = 1;
        p.retornoMateriaPrima = true;
        p.pesoRetornoMateriaPrima = arredonda3(e.pesoGravar);
        p.qtdeEtiquetaRetorno = e.qtdEtiquetas;
        return p;
    }
    // A single label carries the whole weighing, and its piece count is the truncated count (0
    // when under one piece).
    p.pesoLiquido = arredonda3(e.pesoGravar);
    p.pesoBruto = arredonda3(e.pesoGravar + e.taraAgregada);
    p.tara = tara;
    p.taraEmbalagem = arredonda3(e.taraEmbalagem);
    p.taraCaixa = arredonda3(e.pesoEmbalagemExterna);
    p.qtdPC = n;
    return p;
}

Movimento movimento(const EntradaMovimento &e)
{
    Movimento m;
    m.tipo = e.tipoMovimento;
    // The operation is trimmed and upper-cased, so " rp " counts as RP.
    const QString operacao = e.operacaoLote.trimmed().toUpper();
    // RP is tested first, so it wins even when the reclassification flag is set.
    if (operacao == QLatin1String("RP")) {
        // An empty species falls back to REP (RCL below). The movement type is replaced only when
        // a specific one is given; otherwise the input's type stays.
        m.especie = e.especieReprocessamento.isEmpty() ? QStringLiteral("REP") : e.especieReprocessamento;
        if (!nulo(e.tipoReprocessamento))
            m.tipo = e.tipoReprocessamento;
    } else if (operacao == QLatin1String("RC") || e.reclassifica) {
        m.especie = e.especieReclassificacao.isEmpty() ? QStringLiteral("RCL") : e.especieReclassificacao;
        if (!nulo(e.tipoReclassificacao))
            m.tipo = e.tipoReclassificacao;
    } else {
        m.especie = e.especieMovimento;
    }
    return m;
}

DatasEtiqueta datasEtiqueta(const EntradaDatas &e)
{
    DatasEtiqueta d;
    // The line's kind decides which dates are filled. Tendal lines get only a validity date and
    // the slaughter date; freezing date and sex keep their defaults there.
    if (!e.linhaTendal) {
        // The explicit validity date comes first, then positive days from the entry, then the
        // product's days. Zero product days make the validity the print date itself.
        if (!nulo(e.dataValidade))
            d.dataValidade = meiaNoite(e.dataValidade.toDateTime().date());
        else if (e.diasValidade > 0)
            d.dataValidade = meiaNoite(e.pData.addDays(e.diasValidade));
        else
            d.dataValidade = meiaNoite(e.pData.addDays(e.diasValidadeProduto));
        // The freezing date is set only for a positive number of days; otherwise it keeps its
        // default.
        if (e.diasCongelamento > 0)
            d.dataCongelamento = meiaNoite(e.pData.addDays(e.diasCongelamento));
        d.sexo = nulo(e.sexo) ? QVariant() : e.sexo;
    } else {
        // On a tendal line the entry's days apply even when they are 0, which gives the print
        // date.
        d.dataValidade = meiaNoite(e.pData.addDays(e.diasValidade));
    }
    // The slaughter date is filled on both kinds of line.
    d.dataAbate = dataOuNulo(e.dataAbate);
    return d;
}

// Copies the entry into a labels::TEtiqueta and reuses pesosEtiqueta, movimento and datasEtiqueta,
// so a label is built by the same rules those functions apply on their own.
labels::TEtiqueta montaEtiqueta(const EntradaEtiqueta &e)
{
    labels::TEtiqueta t;
    // Flags.
    t.geraLoteEntrada = true;
    // Automatic production is set only for a positive pre-label id, and the pre-label fields are
    // filled only then.
    t.geraProducaoAutomatica = e.preEtiquetaId > 0;
    if (t.geraProducaoAutomatica) {
        t.PreEtiquetaID = e.preEtiquetaId;
        t.PreEtiquetasLeitura = e.preEtiquetaLeitura;
        t.PreEtiquetaQtdePecas = e.preEtiquetaQtdePecas;
    }
    t.validaTesteira = true;
    t.imprimeTesteira = e.imprimeTesteira;
    // A zero real standard weight stays exactly 0, so it is not rounded into a tiny nonzero value.
    t.pesoPadraoReal = e.pesoPadraoReal != 0 ? arredonda3(e.pesoPadraoReal) : 0;
    t.qtdEtiquetas = e.qtdEtiquetas;
    // Labels per piece: one label for each piece, whatever count was asked for, so that the
    // labels add up to the weighing.
    if (etiquetasPorPeca(e.pesos.retornoPorPeca, e.pesos.loteRetorno, e.pesos.pecas))
        t.qtdEtiquetas = int(std::trunc(e.pesos.pecas));

    // Weights.
    EntradaPesos pesos = e.pesos;
    // The weights see the final label count, so in per-piece mode the return-label count equals
    // the pieces. For example, 3.7 pieces give 3 labels.
    pesos.qtdEtiquetas = t.qtdEtiquetas;
    const PesosEtiqueta p = pesosEtiqueta(pesos);
    t.pesoLiquido = p.pesoLiquido;
    t.pesoBruto = p.pesoBruto;
    t.tara = p.tara;
    t.taraEmbalagem = p.taraEmbalagem;
    t.taraCaixa = p.taraCaixa;
    t.qtdPC = p.qtdPC;
    t.etiquetaRetornoMateriaPrima = p.retornoMateriaPrima;
    t.pesoRetornoMateriaPrima = p.pesoRetornoMateriaPrima;
    t.qtdeEtiquetaRetorno = p.qtdeEtiquetaRetorno;

    // Box number and shelf.
    t.numeroCaixa = e.numeroCaixa;
    t.atualizaPrateleira = e.atualizaPrateleira;
    t.tipoPrateleira = e.tipoPrateleira;

    // Identification.
    t.imprimeCodigoFabricaCodBar = e.imprimeEmpresa;
    t.codigoFabricaCodBar = e.codigoFabrica;
    t.dataProducao = meiaNoite(e.dataProducao);
    t.dataImpressa = meiaNoite(e.datas.pData);
    t.OrdemProducaoGenerica = e.generica;
    t.utilizaRendimento = e.utilizaRendimento;
    t.origemProcessoLinha = e.origem;
    t.operacaoProcessoTela = e.operacao;
    t.numeroLote = e.numeroLote;
    t.validaPeso = true;
    t.qtdPcMinima = e.qtdMinimaPecas;
    t.qtdPcMaxima = e.qtdMaximaPecas;
    t.unidadeMedidaProduto = e.tipoUnidadeMedida;
    // A nonzero language on the entry wins. Otherwise the default is used, and a default of 0
    // becomes null.
    t.idIdioma = e.idioma != 0 ? QVariant(e.idioma) : idOuNulo(e.idIdiomaPadrao);
    t.idLayoutImpressao = e.idLayoutImpressao;
    t.idLayoutImpressaoSecundaria = e.idLayoutImpressaoSecundaria;
    t.portaImpressora = e.portaImpressora.trimmed();

    // Lot and limits.
    t.validaPesoMinimoMaximo = e.validaPeso;
    // A single flag drives both the minimum and the maximum piece-count checks.
    t.validaQtdMinima = t.validaQtdMaxima = e.validaQtdePeca;
    t.pesoMinimo = e.pesoMinimo;
    t.pesoMaximo = e.pesoMaximo;
    t.codigoSif = e.codigoSif;
    // A null lot id is stored as 0.
    t.idParametroLote = nulo(e.idParametroLote) ? 0 : e.idParametroLote.toDouble();
    t.tipoEmbalagem = 1;
    t.validaTara = true;
    t.idLinhaProducao = e.idLinhaProducao;
    t.codigoEmpresa = e.codigoEmpresa;

    // Movement.
    t.producao = 1;
    t.reimpressao = 0;
    t.reprocessamento = 0;
    t.reclassificacao = e.reclassifica ? 1 : 0;
    t.idLoteAnteriorRep = QVariant();
    EntradaMovimento mov = e.movimento;
    // The reclassification flag is copied into the movement input, so the label's reclassificacao
    // and the RCL species follow the same flag. An RP operation still takes REP.
    mov.reclassifica = e.reclassifica;
    const Movimento m = movimento(mov);
    t.especieMovimento = m.especie;
    // A movement type that is null or blank becomes 0.
    t.tipoMovimento = nulo(m.tipo) ? 0 : m.tipo.toDouble();

    // Dates.
    const DatasEtiqueta d = datasEtiqueta(e.datas);
    t.dataValidade = d.dataValidade;
    t.dataCongelamento = d.dataCongelamento;
    t.sexo = d.sexo;
    t.dataAbate = d.dataAbate;

    // Order data.
    t.idOrdemVenda = idOuNulo(e.idOrdemVenda);
    t.sequencialPedido = idOuNulo(e.sequencialPedido);
    t.idTabelaPcp = idOuNulo(e.idTabelaPcp);
    t.idItemTabelaPcp = idOuNulo(e.idItemTabelaPcp);
    t.idLocalProducao = idOuNulo(e.idLocalProducao);
    t.sequencialProduto = e.sequencialProduto;
    t.codigoProduto = e.codigoProduto;
    t.validaPcPrdRastreabilidade = e.validaPcPrdRastreabilidade;
    t.nomeTerminal = e.nomeTerminal;
    t.idPallet = idOuNulo(e.idPallet);

    // Slaughter lots of the box.
    if (e.loteAbatePorCaixa) {
        t.atualizaLoteAbate = 1;
        t.listaLoteAbate = e.lotesAbate;
    }

    // Process.
    if (e.porProcesso) {
        t.agruparProcesso = e.agruparProcesso;
        t.idProcesso = e.idProcesso;
        t.utilizaProcessoProducao = e.processosIrmaos > 1;
    }

    // Containers and rods.
    t.idRecipienteIndustrial = e.idRecipienteIndustrial;
    t.pesoRecipiente = e.pesoRecipiente;
    t.taraTotalVara = e.taraTotalVara;
    t.qtdeVara = e.qtdeVara;

    // Origin of the raw material.
    t.idRecepcaoOrigem = idOuNulo(e.idRecepcaoOrigem);
    t.idRastreioOrigem = idOuNulo(e.idRastreioOrigem);
    return t;
}

namespace issue_sql {

// A null limit reads as 0; a company with no row returns no row at all.
const QString DiasLimiteProducao = QStringLiteral(
    "SELECT /*PRG# 4902*/ COALESCE(DIAS_LIMITE_PRODUCAO, 0) AS DIAS_LIMITE_PRODUCAO "
    "  FROM VORDA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");

// Joins the xmin of each of the company's rows in id order. An update gives the row a new xmin and
// so changes the text; with no rows the result is null.
const QString DiasLimiteProducaoFingerprint = QStringLiteral(
    "SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_parametros) FROM VORDA_PCP.PARAMETROS "
    " WHERE CODIGO_EMPRESA = :codigo_empresa");

// The inner join with PRODUTO returns no row when the item's product is not registered.
const QString SituacaoItem = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.SITUACAO "
    "  FROM VORDA_PCP.ITEM_TABELA_PCP I "
    "  JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
    " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp");

// Takes every column of the lot, so its readers depend on the column names, not on a fixed list.
const QString Q_ParametroLote = QStringLiteral(
    "SELECT /*PRG# 4902*/ PL.* FROM VORDA_PCP.PARAMETRO_LOTE PL "
    " WHERE PL.CODIGO_EMPRESA = :codigo_empresa AND PL.NUMERO_LOTE = :numero_lote");

// The count includes the process's own row, so a process alone in its group gives 1.
const QString Q_Processo = QStringLiteral(
    "SELECT /*PRG# 4902*/ LP.ID_PROCESSO, LP.AGRUPAR, "
    "       (SELECT count(*) FROM VORDA_PCP.LINHA_PRODUCAO_PROCESSO X "
    "         WHERE X.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND X.AGRUPAR = LP.AGRUPAR) AS POSSUI_PROCESSO_IRMAO "
    "  FROM VORDA_PCP.LINHA_PRODUCAO_PROCESSO LP "
    " WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao AND LP.ID_PROCESSO = :id_processo");

const QString Q_ProcessoFingerprint = QStringLiteral(
    "SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_linha_producao_processo) "
    "  FROM VORDA_PCP.LINHA_PRODUCAO_PROCESSO WHERE ID_LINHA_PRODUCAO = :id_linha_producao");

// The rows are ordered by ID_ORDEM_PRODUCAO, so the first row is the earliest order row that has a
// reception.
const QString OrigemMateriaPrima = QStringLiteral(
    "SELECT /*PRG# 4902*/ OP.ID_RECEPCAO_PRODUTO, OP.ID_RECEPCAO_ITEM_RASTREADO "
    "  FROM VORDA_PCP.ORDEM_PRODUCAO OP "
    " WHERE OP.ID_TABELA_PCP = :id_tabela_pcp AND OP.ID_RECEPCAO_PRODUTO IS NOT NULL "
    " ORDER BY OP.ID_ORDEM_PRODUCAO");

// The xmins of the rows of a key, with their count: an update, an insert and a delete all
// change it.
const QString Q_OrdemProducaoFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', c.numero, t.xmin, l.xmin, "
    "         CASE WHEN t.id_tabela_pcp IS NOT NULL THEN t.data_programacao < CAST(LOCALTIMESTAMP(0) AS date) + 1 END, "
    "         CASE WHEN t.id_tabela_pcp IS NOT NULL THEN pkg_linha_producao.visualizaopturno("
    "              CAST(t.id_tabela_pcp AS numeric), CAST(t.id_linha_producao AS numeric), 'I') END, "
    "         (SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', it.id_item_tabela_pcp, it.xmin, ip.xmin, m.xmin, "
    "                                                                 ov.xmin, d.xmin), ',' ORDER BY it.id_item_tabela_pcp), '-') "
    "            FROM vorda_pcp.item_tabela_pcp it "
    "            LEFT JOIN vorda_ven.produto ip ON ip.sequencial_produto = it.sequencial_produto "
    "            LEFT JOIN vorda_mat.material m ON m.codigo_material = ip.codigo_material "
    "            LEFT JOIN vorda_ven.ordem_venda ov ON ov.id_ordem_venda = it.id_ordem_venda "
    "            LEFT JOIN vorda_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate "
    "           WHERE it.id_tabela_pcp = c.numero)), ',' ORDER BY c.numero), '-') "
    "  FROM (SELECT DISTINCT x.numero FROM vorda.clausula_in x WHERE x.chave = 9) c "
    "  LEFT JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = c.numero "
    "  LEFT JOIN vorda_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao");

// Three parts joined by '|': the product's rows with their line and material, the order item with
// its order, lot, sales order and destination, and the layouts of the item and the material. A
// part is '-' when it finds nothing.
const QString Q_DetalhesProdutoFingerprint = QStringLiteral(
    "SELECT coalesce((SELECT count(*) || ':' || string_agg(concat_ws('/', p.sequencial_produto, p.xmin, l.xmin, m.xmin), ',' "
    "                                                      ORDER BY p.sequencial_produto) "
    "                   FROM vorda_ven.produto p "
    "                   LEFT JOIN vorda_ven.linha l ON l.id_linha = p.id_linha "
    "                   LEFT JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material "
    "                  WHERE p.codigo_produto = :codigo_produto), '-') "
    "    || '|' || coalesce((SELECT concat_ws('/', i.xmin, t.xmin, pl.xmin, ov.xmin, d.xmin) "
    "                          FROM vorda_pcp.item_tabela_pcp i "
    "                          LEFT JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp "
    "                          LEFT JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote "
    "                          LEFT JOIN vorda_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda "
    "                          LEFT JOIN vorda_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate "
    "                         WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp), '-') "
    "    || '|' || coalesce((SELECT string_agg(concat_ws('/', lx.id_layout_exp, lx.id_idioma), ',' ORDER BY lx.id_layout_exp) "
    "                          FROM vorda_ven.layout_exp lx "
    "                         WHERE lx.id_layout_exp IN (SELECT i.id_layout_exp FROM vorda_pcp.item_tabela_pcp i "
    "                                                     WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp) "
    "                            OR lx.id_layout_exp IN (SELECT m.id_layout_exp FROM vorda_ven.produto p "
    "                                                      JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material "
    "                                                     WHERE p.codigo_produto = :codigo_produto)), '-')");

// Two parts: the product rows with their packaging (row count first), and the order item's xmin,
// or '-' when it finds nothing.
const QString Q_TaraFingerprint = QStringLiteral(
    "SELECT coalesce((SELECT count(*) || ':' || string_agg(concat_ws('/', p.sequencial_produto, p.xmin, e.xmin), ',' "
    "                                                      ORDER BY p.sequencial_produto) "
    "                   FROM vorda_ven.produto p "
    "                   LEFT JOIN vorda_ven.embalagem e ON e.id_embalagem = p.id_embalagem "
    "                  WHERE p.codigo_produto = :codigo_produto), '-') "
    "    || '|' || coalesce((SELECT CAST(i.xmin AS text) FROM vorda_pcp.item_tabela_pcp i "
    "                         WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp), '-')");

// The parameters of both schemas for the company. The second part has no ORDER BY, so the order of
// its xmins is not fixed.
const QString Q_ParametrosFingerprint = QStringLiteral(
    "SELECT coalesce((SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_parametros) FROM VORDA_PCP.PARAMETROS "
    "                  WHERE codigo_empresa = :codigo_empresa), '-') "
    "    || '|' || coalesce((SELECT string_agg(CAST(xmin AS text), ',') FROM VORDA_PEC.PARAMETROS "
    "                         WHERE codigo_empresa = :codigo_empresa), '-')");

// The company's label-number parameters and its company row, each '-' when absent.
const QString Q_ParametroNumeroEtiquetaFingerprint = QStringLiteral(
    "SELECT coalesce((SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_parametro_numero_etiqueta) "
    "                   FROM vorda_pcp.parametro_numero_etiqueta WHERE codigo_empresa = :codigo_empresa), '-') "
    "    || '|' || coalesce((SELECT string_agg(CAST(xmin AS text), ',') FROM VORDA_FIS.EMPRESA "
    "                         WHERE codigo_empresa = :codigo_empresa), '-')");

// Puts the row count first, so removing the lot changes the text even though the aggregate then
// becomes '-'.
const QString Q_ParametroLoteFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(CAST(xmin AS text), ',' ORDER BY id_parametro_lote), '-') "
    "  FROM VORDA_PCP.PARAMETRO_LOTE WHERE CODIGO_EMPRESA = :codigo_empresa AND NUMERO_LOTE = :numero_lote");

const QString DataProgramacaoOrdem = QStringLiteral(
    "SELECT /*PRG# 4902*/ DATA_PROGRAMACAO FROM VORDA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp");

// A count of 0 with '-' marks an order that no longer exists.
const QString DataProgramacaoOrdemFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(CAST(xmin AS text), ','), '-') "
    "  FROM VORDA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp");

// Three parts: the company's lots, the lot permissions of the user matched as upper(:username),
// and the order item with its product. The first two start with their row counts.
const QString BuscaLoteFingerprint = QStringLiteral(
    "SELECT (SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', pl.id_parametro_lote, pl.xmin), ',' "
    "                                                      ORDER BY pl.id_parametro_lote), '-') "
    "          FROM vorda_pcp.parametro_lote pl WHERE pl.codigo_empresa = :codigo_empresa) "
    "    || '|' || (SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', pu.id_parametro_lote_usuario, pu.xmin), ',' "
    "                                                             ORDER BY pu.id_parametro_lote_usuario), '-') "
    "                 FROM vorda_pcp.parametro_lote_usuario pu WHERE pu.usuario = upper(:username)) "
    "    || '|' || coalesce((SELECT concat_ws('/', i.xmin, p.xmin) FROM vorda_pcp.item_tabela_pcp i "
    "                          LEFT JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto "
    "                         WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp), '-')");

// Uses a LEFT JOIN, unlike SituacaoItem, so an item whose product is missing still changes the
// text.
const QString SituacaoItemFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', i.xmin, p.xmin), ','), '-') "
    "  FROM VORDA_PCP.ITEM_TABELA_PCP I LEFT JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
    " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp");

// The row count comes first, so adding or removing a product with the code changes the text.
const QString ProdutoDoCodigoFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(CAST(xmin AS text), ',' ORDER BY sequencial_produto), '-') "
    "  FROM VORDA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto");

// All rows of the code are returned; the caller decides which one to use.
const QString VariacaoPesoPadrao = QStringLiteral(
    "SELECT /*PRG# 4902*/ VARIACAO_PESO_PADRAO_MINIMO, VARIACAO_PESO_PADRAO_MAXIMO FROM VORDA_VEN.PRODUTO "
    " WHERE CODIGO_PRODUTO = :codigo_produto");

// The date window of the print date (janelaDataImpressao) with the company's limit; a limit
// of 0 is the confirmation's own refusal.
const QString SorteioNumeroCaixaCondicao = QStringLiteral(
    "COALESCE((SELECT CAST(COALESCE(DIAS_LIMITE_PRODUCAO, 0) AS integer) FROM VORDA_PCP.PARAMETROS "
    "           WHERE CODIGO_EMPRESA = :codigo_empresa), 0) > 0 "
    "AND CAST(:data_impressa AS date) BETWEEN "
    "    CAST(LOCALTIMESTAMP(0) AS date) - COALESCE((SELECT CAST(COALESCE(DIAS_LIMITE_PRODUCAO, 0) AS integer) "
    "                                                 FROM VORDA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa), 0) "
    "AND CAST(LOCALTIMESTAMP(0) AS date) + COALESCE((SELECT CAST(COALESCE(DIAS_LIMITE_PRODUCAO, 0) AS integer) "
    "                                                 FROM VORDA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa), 0)");

// nextval is not undone by a rollback, so numbers taken for boxes that are never saved leave gaps.
const QString SorteioNumeroCaixa = QStringLiteral("nextval('vorda_pcp.sq_numero_caixa')");

} // namespace issue_sql

// Returns true only when every condition below is in its passing state. The checks read only the
// given flags, so their order does not change the answer.
bool sorteiaNumeroNaConferencia(const PrevisaoEmissao &p)
{
    // Internal labels count against this only when the line requires them.
    if (!p.linhasRetidas)
        return false;
    if (p.exigeEtiquetaInterna && !p.etiquetasInternasLidas)
        return false;
    // Per-box slaughter lots, items not yet entered, no order in force (0 or less) or an order not
    // chosen from the list each rule it out.
    if (p.lotesAbatePorCaixa || !p.itensInformados || p.ordemEmVigor <= 0 || !p.ordemEscolhidaNaLista)
        return false;
    // A negative net, pre-weighing without a pre-label, a variable standard weight or refused
    // pieces each rule it out.
    if (p.pesoLiquido < 0 || p.prePesagemSemPreEtiqueta || p.pesoPadraoVariavel || p.pecasRecusadas)
        return false;
    // The tare must be retained and must not be negative.
    if (!p.taraRetida || p.taraNegativa)
        return false;
    // Multiple labels and an order pallet are the last two exclusions.
    return !p.multiplasEtiquetas && !p.palletDaOrdem;
}

} // namespace station
