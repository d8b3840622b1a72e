// The label job: run, box numbers, checks, recording, undo, printing and the station's panels.

#include "labels/label_job.h"
#include "labels/per_piece_labels.h"
#include "labels/delivery_journal.h"
#include "labels/piece_traceability.h"

#include "core/abort.h"
#include "core/error.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/u_vorda.h"
#include "labels/shelf_storage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <optional>
#include <thread>

namespace labels {

namespace {

const QString kCR = QStringLiteral("\r");
const QString kConnectionName = QStringLiteral("label_job");
const QString kFalhaGeral = QStringLiteral("Problemas ao gerar Etiqueta Testeira! ");

std::atomic<int> g_confirmacaoMs{-1};

// The connection the jobs use, kept between runs; touched only under the job lock.
struct JobConnection {
    QString key;
    std::unique_ptr<db::Connection> conn;
};
JobConnection &jobConnection()
{
    static auto *c = new JobConnection;   // lives until the process ends
    return *c;
}

// Guards the pointer for readers outside the job lock (roundTrips).
std::mutex &jobConnectionMutex()
{
    static std::mutex m;
    return m;
}

QString identityKey(const db::SessionIdentity &id)
{
    return id.conninfo + QChar(1) + id.role + QChar(1) + id.company.toString() + QChar(1)
           + QString::number(id.statementTimeoutMs);
}

QVariant orNull(double v)
{
    return v != 0 ? QVariant(v) : QVariant();
}

QVariant dateOnly(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(QDateTime(dt.date(), QTime(0, 0))) : QVariant();
}

QVariant dateOnly(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return dateOnly(v.toDateTime());
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QString num(double v)
{
    return txt::floatToStr(v);
}

const QString kInsereLoteEntrada = QStringLiteral(
    "INSERT /*PRG# 4902*/ INTO VORDA_PCP.LOTE_ENTRADA (id_lote_entrada, numero_caixa, data_producao, "
    "  sequencial_produto, peso, tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, "
    "  tipo_embalagem, tara_total, reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, "
    "  id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, "
    "  data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, "
    "  sequencial_pedido, id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, "
    "  UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, "
    "  ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM) "
    "VALUES (nextval('vorda_pcp.sq_lote_entrada'), :numero_caixa, :data_producao, :sequencial_produto, :peso, "
    "  :tipo_movimento, :especie_movimento, :id_parametro_lote, :data_validade, :quantidade, :tipo_embalagem, "
    "  :tara_total, :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, "
    "  :id_idioma, :id_item_tabela_pcp, :data_impressa, :data_abate, :id_lote_anterior, :data_congelamento, "
    "  :sexo, :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :sequencial_pedido, "
    "  :id_pallet, :nome_terminal, :peso_padrao_real, :id_processo, :agruparprocesso, "
    "  :utiliza_processo_producao, :qtde_vara, :id_recipiente_industrial, :tara_total_vara, :peso_recipiente, "
    "  :id_recepcao_origem, :id_rastreio_origem) "
    "RETURNING id_lote_entrada");

// The box of a label in one statement: its number when the job draws it, the checks that read
// the server, the box row and its primary layout's use (sql/schema/920_vorda_pcp_grava_caixa.sql).
// Takes the box row's parameters of kInsereLoteEntrada by the same names.
const QString kGravaCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ * FROM vorda_pcp.grava_caixa_etiqueta( "
    "  p_valida => :valida::boolean, p_tendal => :tendal::boolean, p_falha_local => :falha_local::boolean, "
    "  p_grava => :grava::boolean, p_sorteia_numero => :sorteia::boolean, p_numero_caixa => :numero_caixa::text, "
    "  p_id_tabela_pcp => :id_tabela_pcp::numeric, p_numero_lote => :numero_lote::numeric, "
    "  p_id_item_tabela_pcp => :id_item_tabela_pcp::numeric, p_codigo_produto => :codigo_produto::text, "
    "  p_validade => :validade::timestamp, "
    "  p_data_producao => :data_producao::timestamp, p_sequencial_produto => :sequencial_produto::numeric, "
    "  p_peso => :peso::numeric, p_tipo_movimento => :tipo_movimento::numeric, "
    "  p_especie_movimento => :especie_movimento::text, p_id_parametro_lote => :id_parametro_lote::numeric, "
    "  p_data_validade => :data_validade::timestamp, p_quantidade => :quantidade::numeric, "
    "  p_tipo_embalagem => :tipo_embalagem::numeric, p_tara_total => :tara_total::numeric, "
    "  p_reimpressao => :reimpressao::numeric, p_producao => :producao::numeric, "
    "  p_reprocessamento => :reprocessamento::numeric, p_tara_embalagem => :tara_embalagem::numeric, "
    "  p_tara_caixa => :tara_caixa::numeric, p_id_idioma => :id_idioma::numeric, "
    "  p_data_impressa => :data_impressa::timestamp, p_data_abate => :data_abate::timestamp, "
    "  p_id_lote_anterior => :id_lote_anterior::numeric, p_data_congelamento => :data_congelamento::timestamp, "
    "  p_sexo => :sexo::text, p_codigo_sif => :codigo_sif::text, p_id_local_producao => :id_local_producao::numeric, "
    "  p_id_linha_producao => :id_linha_producao::numeric, p_id_ordem_venda => :id_ordem_venda::numeric, "
    "  p_sequencial_pedido => :sequencial_pedido::numeric, p_id_pallet => :id_pallet::numeric, "
    "  p_nome_terminal => :nome_terminal::text, p_peso_padrao_real => :peso_padrao_real::numeric, "
    "  p_id_processo => :id_processo::numeric, p_agruparprocesso => :agruparprocesso::text, "
    "  p_utiliza_processo_producao => :utiliza_processo_producao::numeric, p_qtde_vara => :qtde_vara::numeric, "
    "  p_id_recipiente_industrial => :id_recipiente_industrial::numeric, "
    "  p_tara_total_vara => :tara_total_vara::numeric, p_peso_recipiente => :peso_recipiente::numeric, "
    "  p_id_recepcao_origem => :id_recepcao_origem::numeric, p_id_rastreio_origem => :id_rastreio_origem::numeric, "
    "  p_id_layout => :id_layout::numeric, p_impressao_layout => :impressao_layout::text, "
    "  p_registra_uso => :registra_uso::boolean, p_lock_timeout_ms => :lock_timeout_ms::integer, "
    "  p_estacao => :estacao::text)");

// Columns of kGravaCaixa's rows.
enum GravaCaixaColuna {
    gcAgora, gcOrdem, gcLote, gcItem, gcSituacao, gcProduzida,   // as kLeituraValidacao's
    gcNumero, gcFabrica, gcIdCaixa, gcErroEstado, gcErroTexto, gcErroDetalhe, gcConcluida, gcLinha,
    gcImpressao, gcLido, gcDescricao, gcSql, gcAtivo, gcNovoLayout, gcUso, gcUsoErro,
    gcCampos,                    // seven columns: layoutFieldOf
    gcModelos = gcCampos + 7,    // three columns: the template texts
    gcResolucao = gcModelos + 3, gcResolucaoLida
};

// The box row's values (kInsereLoteEntrada, kGravaCaixa).
db::Params paramsCaixa(const TEtiqueta &e)
{
    return {
        {QStringLiteral("numero_caixa"), e.numeroCaixa},
        {QStringLiteral("data_producao"), dateOnly(e.dataProducao)},
        {QStringLiteral("sequencial_produto"), e.sequencialProduto},
        {QStringLiteral("peso"), e.pesoLiquido},
        {QStringLiteral("tipo_movimento"), orNull(e.tipoMovimento)},
        {QStringLiteral("especie_movimento"), e.especieMovimento},
        {QStringLiteral("id_parametro_lote"), orNull(e.idParametroLote)},
        {QStringLiteral("data_validade"), dateOnly(e.dataValidade)},
        {QStringLiteral("quantidade"), e.qtdPC},
        {QStringLiteral("tipo_embalagem"), e.tipoEmbalagem},
        {QStringLiteral("tara_total"), e.tara},
        {QStringLiteral("reimpressao"), e.reimpressao},
        {QStringLiteral("producao"), e.producao},
        {QStringLiteral("reprocessamento"), e.reprocessamento},
        {QStringLiteral("tara_embalagem"), e.taraEmbalagem},
        {QStringLiteral("tara_caixa"), e.taraCaixa},
        {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
        {QStringLiteral("id_idioma"), e.idIdioma},
        {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
        {QStringLiteral("data_impressa"), dateOnly(e.dataImpressa)},
        {QStringLiteral("data_abate"), dateOnly(e.dataAbate)},
        {QStringLiteral("id_lote_anterior"), e.idLoteAnteriorRep},
        {QStringLiteral("data_congelamento"), dateOnly(e.dataCongelamento)},
        {QStringLiteral("sexo"), e.sexo},
        {QStringLiteral("codigo_sif"), e.codigoSif},
        {QStringLiteral("id_local_producao"), e.idLocalProducao},
        {QStringLiteral("id_linha_producao"), orNull(e.idLinhaProducao)},
        {QStringLiteral("id_ordem_venda"), e.idOrdemVenda},
        {QStringLiteral("sequencial_pedido"), e.sequencialPedido},
        {QStringLiteral("id_pallet"), e.idPallet},
        {QStringLiteral("nome_terminal"), e.nomeTerminal},
        {QStringLiteral("peso_padrao_real"), orNull(e.pesoPadraoReal)},
        {QStringLiteral("id_processo"), orNull(e.idProcesso)},
        {QStringLiteral("agruparprocesso"), e.agruparProcesso},
        {QStringLiteral("utiliza_processo_producao"), e.utilizaProcessoProducao ? 1 : 0},
        {QStringLiteral("qtde_vara"), e.qtdeVara},
        {QStringLiteral("id_recipiente_industrial"), orNull(e.idRecipienteIndustrial)},
        {QStringLiteral("tara_total_vara"), e.taraTotalVara},
        {QStringLiteral("peso_recipiente"), e.pesoRecipiente},
        {QStringLiteral("id_recepcao_origem"), e.idRecepcaoOrigem},
        {QStringLiteral("id_rastreio_origem"), e.idRastreioOrigem},
    };
}

// The checks of ValidaEtiqueta that need nothing from the server: the first that fails, with
// the operator's words and their font size.
struct FalhaLocal {
    QString texto;
    int fonte;
};

// 2: the factory code a carcass-rail label prints.
std::optional<FalhaLocal> falhaCodigoFabrica(const TEtiqueta &e)
{
    if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
        return FalhaLocal{QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ")
                              + num(e.idLinhaProducao),
                          20};
    return std::nullopt;
}

// 5 to 10: product, pieces, tare and weight of the request.
std::optional<FalhaLocal> falhaPecasPeso(const TEtiqueta &e)
{
    if (e.codigoProduto.trimmed().isEmpty())
        return FalhaLocal{QStringLiteral("Informe o Produto!"), 35};
    if (e.qtdPC == 0)
        return FalhaLocal{QStringLiteral("Informe a Quantidade de Peças!"), 35};
    if (e.validaTara && e.tara < 0)
        return FalhaLocal{QStringLiteral("Tara inválida, não pode ser negativa!"), 30};
    if (e.validaPeso && e.pesoLiquido == 0)
        return FalhaLocal{QStringLiteral("Peso inválido!") + kCR + QStringLiteral("Peso 0(zerado)!"), 30};
    if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
        return FalhaLocal{QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") + kCR
                              + QStringLiteral("( Mínimo: ") + QString::number(e.qtdPcMinima) + QStringLiteral(" )"),
                          20};
    if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
        return FalhaLocal{QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ")
                              + QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
                          20};
    return std::nullopt;
}

// 13: the weight within the lot's limits.
std::optional<FalhaLocal> falhaLimitesPeso(const TEtiqueta &e)
{
    if (e.validaPesoMinimoMaximo && (e.pesoLiquido < e.pesoMinimo || e.pesoLiquido > e.pesoMaximo))
        return FalhaLocal{QStringLiteral("Peso inválido!") + kCR + QStringLiteral("Deve estar entre ")
                              + txt::formatFloat(QStringLiteral("0.000"), e.pesoMinimo) + QStringLiteral(" Kg e ")
                              + txt::formatFloat(QStringLiteral("0.000"), e.pesoMaximo) + QStringLiteral(" Kg"),
                          23};
    return std::nullopt;
}

// Whether one of those fails, in the branch the line's process type takes (the box statement
// then records nothing).
bool falhaVerificacaoLocal(const TEtiqueta &e)
{
    if (e.origemProcessoLinha == QLatin1String("T"))
        return falhaCodigoFabrica(e).has_value();
    return falhaPecasPeso(e) || falhaLimitesPeso(e);
}

// Whether kGravaCaixa can take the label's number, checks and box: none of the checks it
// leaves to the step-by-step road applies (1, 12 and 15 to 19 read or write more of the
// server), and a carcass-rail label's factory-code check does not wait for a drawn number.
bool gravaNumaChamada(const TEtiqueta &e, bool sorteia)
{
    const bool tendal = e.origemProcessoLinha == QLatin1String("T");
    if (e.validaTesteira
        && (e.validaPcPrdRastreabilidade || e.etiquetaRetornoMateriaPrima || !isNull(e.idRastreioOrigem)
            || (e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D")) || (!tendal && e.OrdemProducaoGenerica)))
        return false;
    if (e.validaTesteira && tendal && sorteia && e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
        return false;
    return e.validaTesteira || e.geraLoteEntrada || sorteia;
}

// Whether the primary layout's use can be recorded with the box: nothing that can still stop
// the label before its print (shelf, slaughter lots, internal labels, automated production, a
// second copy's rows) comes between the two.
bool usoComACaixa(const TEtiqueta &e)
{
    return e.imprimeTesteira && !e.atualizaPrateleira && e.atualizaLoteAbate != 1 && !e.geraProducaoAutomatica
           && !e.seta2ViaImpressa && (!e.janela || (e.idsEtiquetaInterna && e.idsEtiquetaInterna->isEmpty()));
}

// The layouts the jobs printed, by id, with their fingerprints; touched only under the job lock.
QHash<double, LayoutLido> &layoutsGuardados()
{
    static auto *h = new QHash<double, LayoutLido>;   // lives until the process ends
    return *h;
}

// The factory code of the line, the company's number format and the next box number, at once.
const QString kNumeroCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.codigo_fabrica, N.formato_numero_caixa, N.imprime_empresa, "
    "       nextval('VORDA_PCP.SQ_NUMERO_CAIXA') AS numero "
    "  FROM vorda_pcp.linha_producao L "
    "  LEFT JOIN vorda_pcp.parametro_numero_etiqueta N ON N.codigo_empresa = L.codigo_empresa "
    "  LEFT JOIN VORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
    " WHERE L.id_linha_producao = :id_linha_producao");

// The box number and the reads of the checks (kLeituraValidacao's columns first, then
// whether the line exists and kNumeroCaixa's columns), in one round trip, for a label that
// draws its number and is checked.
const QString kNumeroCaixaValidacao = QStringLiteral(
    "WITH numero AS ( "
    "  SELECT /*PRG# 4902*/ L.codigo_fabrica, N.formato_numero_caixa, N.imprime_empresa, "
    "         nextval('VORDA_PCP.SQ_NUMERO_CAIXA') AS numero "
    "    FROM vorda_pcp.linha_producao L "
    "    LEFT JOIN vorda_pcp.parametro_numero_etiqueta N ON N.codigo_empresa = L.codigo_empresa "
    "    LEFT JOIN VORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
    "   WHERE L.id_linha_producao = :id_linha_producao) "
    "SELECT LOCALTIMESTAMP(0) AS agora, "
    "       EXISTS (SELECT 1 FROM VORDA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp) AS ordem, "
    "       EXISTS (SELECT 1 FROM VORDA_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = :numero_lote) AS lote, "
    "       I.id_item_tabela_pcp IS NOT NULL AS item, I.situacao, I.quantidade_produzida, "
    "       NC.numero IS NOT NULL AS linha, NC.codigo_fabrica, NC.formato_numero_caixa, NC.imprime_empresa, NC.numero "
    "  FROM dual "
    "  LEFT JOIN (vorda_pcp.item_tabela_pcp I JOIN vorda_ven.produto P ON P.sequencial_produto = I.sequencial_produto) "
    "    ON I.id_item_tabela_pcp = :id_item_tabela_pcp AND P.codigo_produto::text = :codigo_produto "
    "  LEFT JOIN numero NC ON true");

const QString kItemOrdem = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.situacao, I.quantidade_produzida "
    "  FROM vorda_pcp.item_tabela_pcp I "
    "  JOIN vorda_ven.produto P ON P.sequencial_produto = I.sequencial_produto "
    " WHERE I.id_item_tabela_pcp = :id_item_tabela_pcp AND P.codigo_produto::text = :codigo_produto");

// The server's time and what checks 3, 4 and 11 read, in one round trip.
const QString kLeituraValidacao = QStringLiteral(
    "SELECT /*PRG# 4902*/ LOCALTIMESTAMP(0) AS agora, "
    "       EXISTS (SELECT 1 FROM VORDA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :id_tabela_pcp) AS ordem, "
    "       EXISTS (SELECT 1 FROM VORDA_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = :numero_lote) AS lote, "
    "       I.id_item_tabela_pcp IS NOT NULL AS item, I.situacao, I.quantidade_produzida "
    "  FROM dual "
    "  LEFT JOIN (vorda_pcp.item_tabela_pcp I JOIN vorda_ven.produto P ON P.sequencial_produto = I.sequencial_produto) "
    "    ON I.id_item_tabela_pcp = :id_item_tabela_pcp AND P.codigo_produto::text = :codigo_produto");

const QString kSaldoItemGenerico = QStringLiteral(
    "SELECT /*PRG# 4902*/ count(L.id_lote_entrada) AS caixas, coalesce(sum(L.peso), 0) AS peso, I.situacao, "
    "       I.quantidade_produzir * (1 + coalesce(I.tolerancia, 0) / 100) AS quantidade_produzir "
    "  FROM vorda_pcp.item_tabela_pcp I "
    "  JOIN vorda_pcp.lote_entrada L ON L.id_item_tabela_pcp = I.id_item_tabela_pcp "
    "                              AND L.sequencial_produto = :sequencial_produto "
    " WHERE I.id_tabela_pcp = :id_tabela_pcp AND I.id_item_tabela_pcp = :id_item_tabela_pcp "
    " GROUP BY I.situacao, I.quantidade_produzir, I.tolerancia");

const QString kSituacaoOrdem = QStringLiteral(
    "SELECT /*PRG# 4902*/ substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp), 1, 30)");


// Check 16: the product has a yield parameter.
const QString kParametroRendimento = QStringLiteral(
    "SELECT /*PRG# 4902*/ 1 "
    "  FROM vorda_ven.produto P "
    "  JOIN vorda_pcp.grupo G ON G.id_grupo = P.id_grupo "
    "  JOIN vorda_pcp.familia F ON F.id_familia = G.id_familia "
    "  JOIN vorda_pcp.familia_materia_prima FM ON FM.id_familia = F.id_familia "
    "  JOIN vorda_mat.material M ON M.codigo_material = FM.codigo_material "
    "  JOIN vorda_ven.produto PM ON PM.codigo_material = M.codigo_material "
    " WHERE P.sequencial_produto = :sequencial_produto "
    " LIMIT 1");

// The balance of a traced raw-material reception.
const QString kRastreioOrigem = QStringLiteral(
    "SELECT /*PRG# 4902*/ R.id_recepcao_produto, R.data_recepcao, I.id_recepcao_item_rastreado, P.codigo_unidade_medida, "
    "       coalesce((SELECT sum(L.peso) FROM vorda_pcp.lote_entrada L "
    "                  WHERE L.id_rastreio_origem = I.id_recepcao_item_rastreado "
    "                    AND L.id_item_recepcao_produto IS NOT NULL), 0) AS recepcionado, "
    "       coalesce((SELECT sum(L.peso) FROM vorda_pcp.lote_entrada L "
    "                   LEFT JOIN vorda_pcp.parametro_lote PL ON PL.id_parametro_lote = L.id_parametro_lote "
    "                  WHERE L.id_rastreio_origem = I.id_recepcao_item_rastreado "
    "                    AND L.id_item_recepcao_produto IS NULL AND L.id_tabela_pcp IS NOT NULL "
    "                    AND coalesce(PL.retorno_materia_prima, 0) = 0), 0) AS produzido "
    "  FROM vorda_pcp.recepcao_item_rastreado I "
    "  JOIN vorda_ven.recepcao_produto R ON R.id_recepcao_produto = I.id_recepcao_produto "
    "  LEFT JOIN vorda_ven.produto P ON P.sequencial_produto = I.sequencial_produto "
    " WHERE I.id_recepcao_item_rastreado = :id_recepcao_item_rastreado "
    "   AND coalesce(I.ignorar_recepcao, 0) = 0");

// Check 19: the largest return balance among the order's production orders (null: none).
const QString kSaldoRetorno = QStringLiteral(
    "SELECT /*PRG# 4902*/ max(saldo) FROM ( "
    "  SELECT sum(W.peso) - coalesce((SELECT sum(R.peso_retorno) FROM vorda_pec.entrada_desossa_retorno R "
    "                                  WHERE R.id_ordem_producao = OP.id_ordem_producao), 0) AS saldo "
    "    FROM vorda_pcp.ordem_producao OP "
    "    JOIN vorda_pec.pesagem_desossa W ON W.id_ordem_producao = OP.id_ordem_producao "
    "    JOIN vorda_ven.produto PW ON PW.sequencial_produto = W.sequencial_produto "
    "    JOIN vorda_pcp.tabela_pcp T ON T.id_tabela_pcp = OP.id_tabela_pcp "
    "    JOIN vorda_pcp.linha_producao LP ON LP.id_linha_producao = T.id_linha_producao "
    "   WHERE OP.id_tabela_pcp = :id_tabela_pcp "
    "     AND PW.tipo_peca IN (SELECT PR.tipo_peca_retorno FROM vorda_pcp.parametros_produto_retorno PR "
    "                           WHERE PR.sequencial_produto = :sequencial_produto "
    "                             AND PR.codigo_empresa = LP.codigo_empresa) "
    "   GROUP BY OP.id_ordem_producao) s");

} // namespace

// --- settings, lock, UI thread ----------------------------------------------------------------

TFixCriticalSection &jobLock()
{
    static TFixCriticalSection lock;
    return lock;
}

int confirmacaoMs()
{
    const int forced = g_confirmacaoMs.load();
    if (forced >= 0)
        return forced;
    bool ok = false;
    const int ms = station::Settings::value(QStringLiteral("labels/confirmation_ms"), QStringLiteral("800")).toInt(&ok);
    return ok && ms >= 0 ? ms : 800;
}

void setConfirmacaoMs(int ms)
{
    g_confirmacaoMs.store(ms < 0 ? -1 : ms);
}

void runOnUiThread(const std::function<void()> &f)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || station::isUiThread()) {
        f();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                f();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void serveUiThreadUntil(const std::function<bool()> &done)
{
    // The timer only bounds a wait that something might have left without an event.
    QTimer guard;
    guard.start(100);
    while (!done()) {
        // A loop nested in the delivery of a posted event wakes only for events posted after
        // that delivery began: a job's UI step posted just before it would wait for ever.
        QCoreApplication::sendPostedEvents();
        if (done())
            return;
        // The operator's input waits; the job's message windows take theirs in their own loop.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

// --- the handle -------------------------------------------------------------------------------

struct LabelJobHandle::State {
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool terminado = false;
    std::atomic<bool> parar{false};
    std::atomic<bool> cancelado{false};   // the library is being released: a job not started yet does nothing
};

bool LabelJobHandle::processoTerminado() const
{
    if (!m_state)
        return true;
    std::lock_guard<std::mutex> g(m_state->mutex);
    return m_state->terminado;
}

void LabelJobHandle::Parar()
{
    if (m_state && !processoTerminado())
        m_state->parar.store(true);
}

void LabelJobHandle::Aguardar() const
{
    if (!m_state)
        return;
    if (QCoreApplication::instance() && station::isUiThread()) {
        // The job's UI steps arrive as posted events, and so does the wake-up the job posts
        // when it ends.
        serveUiThreadUntil([this] {
            std::lock_guard<std::mutex> g(m_state->mutex);
            return m_state->terminado;
        });
        return;
    }
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->terminado; });
}

// --- the request ------------------------------------------------------------------------------

LabelValues TEtiqueta::valoresLayout() const
{
    LabelValues v;
    v.idLoteEntrada = isNull(idLoteEntradaGerado) ? idLoteEntrada : idLoteEntradaGerado;
    v.numeroCaixa = numeroCaixa;
    v.idIdioma = idIdioma;
    v.dataImpressa = dataImpressa;
    v.dataProducao = dataProducao;
    v.dataValidade = dataValidade;
    v.pesoLiquido = pesoLiquido;
    v.pesoBruto = pesoBruto;
    v.numeroLote = numeroLote;
    v.qtdPC = qtdPC;
    v.codigoProduto = codigoProduto;
    v.taraCaixa = taraCaixa;
    v.taraEmbalagem = taraEmbalagem;
    v.sequencialProduto = sequencialProduto;
    v.idLinhaProducao = idLinhaProducao;
    v.codigoEmpresa = codigoEmpresa;
    v.codigoCliente = codigoCliente;
    v.codigoFabricaCodBar = codigoFabricaCodBar;
    v.codigoProdutoSimilar = codigoProdutoSimilar;
    v.sequencialProdutoSimilar = sequencialProdutoSimilar;
    v.idCarcacaPesagem = idCarcacaPesagem;
    v.cracha = cracha;
    v.dataAbate = dataAbate;
    v.idPallet = idPallet;
    v.idGancheira = idGancheira;
    v.banda = banda;
    v.rastreabilidade = rastreabilidade;
    v.idTabelaPcp = idTabelaPcp;
    v.idItemTabelaPcp = idItemTabelaPcp;
    v.portaImpressora = portaImpressora;
    v.idLayoutImpressao = idLayoutImpressao;
    v.idLayoutImpressaoSecundaria = idLayoutImpressaoSecundaria;
    return v;
}

// --- the job ----------------------------------------------------------------------------------

struct TGeraEtiquetaTesteira::Private {
    db::SessionIdentity identity;
    bool entregue = false;   // some byte of the current label reached the printer: its box stays
    std::optional<db::Result> leitura;   // the checks' reads, made with the box number
    // What kGravaCaixa did with the label's box: its id, or the error of its insert.
    struct Gravacao {
        QVariant id;
        std::optional<db::DbError> erro;
    };
    std::optional<Gravacao> gravacao;
    // The primary layout as kGravaCaixa read it (unset: read at the print; set but empty: no
    // such layout).
    bool primarioLido = false;
    std::optional<LayoutLido> primario;
    QString resolucao;   // a template's printer resolution code read with it
    // Messages that came while the current box was neither delivered nor undone: shown once it
    // is one or the other, so that the operator never looks at a message while a box without
    // a label is still committed.
    QList<QPair<QString, int>> mensagens;
    // The job's main automated-production row (the first with a box still standing) and its box.
    QVariant producaoAutomaticaPrincipal;
    QVariant caixaPrincipal;
};

namespace {
thread_local TGeraEtiquetaTesteira::Private *t_private = nullptr;
}

namespace {

// Every job that was created and has not freed itself yet: the library's release cancels the
// ones still waiting for the lock and waits for all of them.
struct LiveJobs {
    std::mutex mutex;
    std::condition_variable ended;
    QList<std::shared_ptr<LabelJobHandle::State>> states;
};
LiveJobs &liveJobs()
{
    static auto *l = new LiveJobs;   // lives until the process ends
    return *l;
}

} // namespace

namespace {

// The one thread that runs the jobs, in the order they were made, each one whole: it is
// started with the first job and waits for the next one between jobs (the job's connection
// stays open beside it), so a box pays for no thread start. The library's release ends it
// (stop()), so that no code of the library runs once the host has unloaded it; a later job
// starts it again.
class JobWorker {
public:
    static JobWorker &instance()
    {
        static auto *w = new JobWorker;   // lives until the process ends
        return *w;
    }
    void post(std::function<void()> run)
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (!m_thread.joinable()) {
                m_stopping = false;
                m_thread = std::thread([this] { loop(); });
            }
            m_queue.append(std::move(run));
        }
        m_more.notify_one();
    }
    // Ends the thread once the jobs posted so far have run.
    void stop()
    {
        std::thread worker;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_stopping = true;
            worker = std::move(m_thread);
        }
        m_more.notify_all();
        if (worker.joinable()) {
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach();
            else
                worker.join();
        }
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> run;
            {
                std::unique_lock<std::mutex> g(m_mutex);
                m_more.wait(g, [this] { return m_stopping || !m_queue.isEmpty(); });
                if (m_queue.isEmpty())
                    return;
                run = m_queue.takeFirst();
            }
            run();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_more;
    QList<std::function<void()>> m_queue;
    std::thread m_thread;
    bool m_stopping = false;
};

} // namespace

LabelJobHandle TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etiqueta, bool criarSuspenso)
{
    (void)criarSuspenso;
    const QString base = etiqueta.dataBaseName.trimmed().isEmpty() ? station::kDataBase : etiqueta.dataBaseName.trimmed();
    auto identity = db::Connection::named(base).identity();
    auto state = std::make_shared<LabelJobHandle::State>();
    LabelJobHandle handle;
    handle.m_state = state;
    auto *job = new TGeraEtiquetaTesteira(etiqueta, state);
    job->dataBaseNameThread = base;
    {
        std::lock_guard<std::mutex> g(liveJobs().mutex);
        liveJobs().states.append(state);
    }
    JobWorker::instance().post([job, identity, state]() {
        {
            Private p;
            p.identity = identity;
            t_private = &p;
            job->run();
            t_private = nullptr;
            delete job;   // the job frees itself when its run ends
        }
        LiveJobs &l = liveJobs();
        {
            std::lock_guard<std::mutex> g(l.mutex);
            l.states.removeAll(state);
        }
        l.ended.notify_all();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    });
    return handle;
}

void TGeraEtiquetaTesteira::encerraJobs()
{
    LiveJobs &l = liveJobs();
    {
        std::lock_guard<std::mutex> g(l.mutex);
        for (const auto &state : l.states) {
            state->cancelado.store(true);
            state->parar.store(true);
        }
    }
    if (QCoreApplication::instance() && station::isUiThread()) {
        // The running job may need the UI thread for its steps and messages; the wake-up each
        // job posts when it ends ends the wait for more events.
        serveUiThreadUntil([&l] {
            std::lock_guard<std::mutex> g(l.mutex);
            return l.states.isEmpty();
        });
    } else {
        std::unique_lock<std::mutex> g(l.mutex);
        l.ended.wait(g, [&l] { return l.states.isEmpty(); });
    }
    // Every job has ended: the worker thread ends too.
    JobWorker::instance().stop();
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta &e, std::shared_ptr<LabelJobHandle::State> state)
    : etiqueta(e), m_state(std::move(state))
{
}

void TGeraEtiquetaTesteira::liberaConexao()
{
    // A running job may be waiting for the UI thread: keep serving it while waiting for the lock.
    std::unique_lock<std::mutex> lock(jobLock().mutex(), std::defer_lock);
    const bool serve = QCoreApplication::instance() && station::isUiThread();
    while (!lock.try_lock()) {
        if (serve)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard<std::mutex> g(jobConnectionMutex());
    jobConnection().conn.reset();
    jobConnection().key.clear();
}

quint64 TGeraEtiquetaTesteira::roundTrips()
{
    std::lock_guard<std::mutex> g(jobConnectionMutex());
    return jobConnection().conn ? jobConnection().conn->roundTrips() : 0;
}

void TGeraEtiquetaTesteira::run()
{
    {
        std::lock_guard<std::mutex> g(jobLock().mutex());
        try {
            // A job that was still waiting for the lock when the library was released ends
            // without doing anything: it has recorded nothing, so there is nothing to undo.
            if (!m_state->cancelado.load())
                Execute();
        } catch (const station::SilentAbort &) {
        } catch (const db::DbError &e) {
            qWarning().noquote() << "label job ended by a database error:" << errorText(e);
            // A job ended by the database (a lost connection, a statement or an undo that timed
            // out) tells the operator: the labels not produced yet will not come.
            try {
                mensagem(kFalhaGeral + kCR + errorText(e), 12);
            } catch (...) {
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << "label job ended by an error:" << errorText(e);
        } catch (...) {
            qWarning() << "label job ended by an unknown error";
        }
        // Whatever way the run ended, the operator sees every message it held back.
        try {
            liberaMensagens();
        } catch (...) {
        }
    }
    {
        std::lock_guard<std::mutex> g(m_state->mutex);
        m_state->terminado = true;
    }
    m_state->ended.notify_all();
    // Wakes a wait on the UI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

void TGeraEtiquetaTesteira::Execute()
{
    // The job's own connection, opened like the station's; kept for the next job.
    JobConnection &jc = jobConnection();
    const QString key = identityKey(t_private->identity);
    try {
        if (!jc.conn || jc.key != key) {
            {
                std::lock_guard<std::mutex> g(jobConnectionMutex());
                jc.conn.reset();
                jc.key.clear();
            }
            auto opened = entrega::abreConexaoJob(kConnectionName, t_private->identity);
            std::lock_guard<std::mutex> g(jobConnectionMutex());
            jc.conn = std::move(opened);
            jc.key = key;
            layoutsGuardados().clear();   // perhaps another database
        }
    } catch (const std::exception &e) {
        mensagem(kFalhaGeral + kCR + errorText(e), 12);
        return;
    }
    dataBaseNameThread = kConnectionName;
    gravaSemEtiquetaPendentes();
    // Boxes of a session that died between their record and their print (delivery_journal.h).
    try {
        for (const QString &aviso : entrega::reconcilia(db::Connection::named(dataBaseNameThread), etiqueta.nomeTerminal))
            mensagem(aviso, 15);
    } catch (const std::exception &e) {
        qWarning().noquote() << "label job: pending boxes not settled yet:" << errorText(e);
    }

    IniciaProcesso();
    for (int k = 1; k <= etiqueta.qtdEtiquetas; ++k) {
        if (m_state->parar.load())
            return;
        if (!labelOne(k))
            return;
    }
}

void TGeraEtiquetaTesteira::IniciaProcesso()
{
    etiqueta.iteracaoEtiquetas = 0;
    const int pedidas = etiqueta.qtdEtiquetas;
    const QString status = QStringLiteral("Etiquetas : 1 de ") + QString::number(pedidas);
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    const int n = etiqueta.qtdEtiquetas;
    if (etiqueta.janela && etiqueta.janela->mostraProgresso())
        ui([&status, n](LabelJobWindow &w) {
            w.IniciaStatus(status);
            w.IniciaBarraProgresso(n);
        });
}

// One label; false when the run ends here.
bool TGeraEtiquetaTesteira::labelOne(int k)
{
    etiqueta.iteracaoEtiquetas = k;
    m_desfeita = false;
    // What the label before queued and no statement carried is not sent behind this one's.
    m_refrescos = {};
    db::Connection::named(dataBaseNameThread).sendBehindNext({});
    t_private->entregue = false;
    etiquetaImpressa = false;
    etiqueta.idLoteEntradaGerado = QVariant();
    t_private->leitura.reset();
    t_private->gravacao.reset();
    t_private->primarioLido = false;
    t_private->primario.reset();
    t_private->resolucao.clear();
    const bool sorteia =
        etiqueta.numeroCaixa.toUpper() != QLatin1String("ISENTO") && (etiqueta.numeroCaixa.isEmpty() || k > 1);
    // One label per piece: the last one takes the weight the others left.
    ajustaUltimaEtiquetaPorPeca(etiqueta, k);
    // The common label: number, checks, box and layout in one statement; otherwise (or when
    // that statement could do nothing) step by step, as below.
    if (!(gravaNumaChamada(etiqueta, sorteia) && gravaCaixa(sorteia)) && sorteia) {
        // A checked label draws its number with the checks' reads; when that statement fails,
        // each is read on its own, as below.
        bool sorteado = false;
        if (etiqueta.validaTesteira) {
            try {
                const TEtiqueta &e = etiqueta;
                db::Result r = db::Connection::named(dataBaseNameThread)
                                   .execPrepared(kNumeroCaixaValidacao,
                                                 {{QStringLiteral("id_linha_producao"), e.idLinhaProducao},
                                                  {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
                                                  {QStringLiteral("numero_lote"), e.numeroLote},
                                                  {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
                                                  {QStringLiteral("codigo_produto"), e.codigoProduto.trimmed()}});
                if (!r.isEmpty()) {
                    etiqueta.numeroCaixa = r.value(0, 6).toBool() ? formataNumeroCaixa(r, 7) : QString();
                    t_private->leitura = std::move(r);
                    sorteado = true;
                }
            } catch (const std::exception &) {
            }
        }
        if (!sorteado)
            etiqueta.numeroCaixa = GeraNumeroCaixa();
    }

    validouEtq = true;
    // A box the one statement recorded is open from here on: a message waits for its label
    // or its undo.
    const bool gravadaJa = t_private->gravacao && !isNull(t_private->gravacao->id);
    if (gravadaJa)
        etiqueta.idLoteEntradaGerado = t_private->gravacao->id;
    if (etiqueta.validaTesteira) {
        try {
            ValidaEtiqueta();
        } catch (...) {
            if (gravadaJa)
                DesfazEtiqueta(QStringLiteral("03-Etiqueta não impressa"));
            throw;
        }
        if (!validouEtq && gravadaJa) {
            // The server recorded a box the checks here refuse: it goes again at once.
            qWarning().noquote() << "label job: box" << etiqueta.numeroCaixa << "recorded against a failed check; undone";
            t_private->gravacao.reset();
            DesfazEtiqueta(QStringLiteral("03-Etiqueta não impressa"));
        }
        if (etiqueta.etiquetaRetornoMateriaPrima) {
            etiqueta.pesoRetornoMateriaPrima -= etiqueta.pesoLiquido;
            etiqueta.qtdeEtiquetaRetorno -= 1;
            if (!validouEtq)
                return false;
        }
    }

    try {
        if (validouEtq && etiqueta.geraLoteEntrada) {
            etiqueta.producao = 1;
            GravaLoteEntrada();
        }
        // Shares only for a box this label recorded (a label that failed its checks has none).
        if (etiqueta.atualizaLoteAbate == 1 && validouEtq && !isNull(etiqueta.idLoteEntradaGerado))
            GravaLoteAbate();
        if (validouEtq && etiqueta.atualizaPrateleira && !AtualizaPrateleira())
            validouEtq = false;
        if (validouEtq && etiqueta.imprimeTesteira) {
            enviaRefrescos();
            imprime();
        }
    } catch (...) {
        // Whatever ends the run, a box recorded for this label and not printed is undone.
        if (!isNull(etiqueta.idLoteEntradaGerado) && !m_desfeita && !t_private->entregue) {
            QString motivo = QStringLiteral("03-Etiqueta não impressa");
            try {
                throw;
            } catch (const LayoutNotFound &) {
                motivo = QStringLiteral("03-Verifique a existência do Layout Informado(")
                         + idText(etiqueta.idLayoutImpressao) + QStringLiteral(")!");
            } catch (const station::SilentAbort &) {
            } catch (const std::exception &e) {
                motivo = QStringLiteral("03-") + errorText(e);
            } catch (...) {
            }
            try {
                DesfazEtiqueta(motivo);
            } catch (const std::exception &e) {
                qWarning().noquote() << "label job: undo failed:" << errorText(e);
            }
        }
        liberaMensagens();
        throw;
    }
    liberaMensagens();

    atualizaPaineis();

    if (validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira)) {
        ui([](LabelJobWindow &w) { try { w.MostraConfirmacao(); } catch (...) {} });
        const int ms = confirmacaoMs();
        if (ms > 0)
            QThread::msleep(ulong(ms));
        ui([](LabelJobWindow &w) { try { w.OcultaConfirmacao(); } catch (...) {} });
    }
    return true;
}

void TGeraEtiquetaTesteira::enviaRefrescos()
{
    // In the same message as the data query: the server reads them after it, with the box
    // committed, while the label is printed; their answers are taken after the label is out.
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    if (!m_refrescos.comandos.isEmpty() && t_private->primarioLido && t_private->primario && !c.inTransaction()
        && !m_desfeita && !isNull(etiqueta.idLoteEntradaGerado)) {
        c.sendBehindNext(std::exchange(m_refrescos.comandos, {}));
        m_refrescos.enviados = true;
    } else {
        m_refrescos = {};
    }
}

void TGeraEtiquetaTesteira::atualizaPaineis()
{
    const int k = etiqueta.iteracaoEtiquetas;
    const int n = etiqueta.qtdEtiquetas;
    const QString status = QStringLiteral("Etiquetas Impressas: ") + QString::number(k) + QStringLiteral(" de ") + QString::number(n);
    bool palletFalhou = false;
    // The last boxes and the items to produce are read here, off the UI thread; the window
    // only shows them.
    const std::shared_ptr<LabelJobWindow> janela = etiqueta.janela;
    const std::optional<db::Result> resumo = janela ? leRefresco(janela->refrescoResumo(), m_refrescos.resumo) : std::nullopt;
    // One call into the UI thread for the panels up to the pallet, one after its message.
    ui([&status, &palletFalhou, &resumo](LabelJobWindow &w) {
        w.AvancaBarraProgresso();
        w.AtualizaStatus(status);
        try { w.AtualizaRastreabilidade(); } catch (...) {}
        try { w.AtualizaResumoLido(resumo); } catch (...) {}
        try {
            w.AtualizaPallet();
        } catch (...) {
            palletFalhou = true;
        }
    });
    if (palletFalhou)
        mensagem(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
    const std::optional<db::Result> saldo =
        janela ? leRefresco(janela->refrescoSaldoProducao(), m_refrescos.saldo) : std::nullopt;
    ui([&saldo](LabelJobWindow &w) { try { w.AtualizaSaldoProducaoLido(saldo); } catch (...) {} });
}

std::optional<db::Result> TGeraEtiquetaTesteira::leRefresco(const Refresco &r, int enviado)
{
    if (r.vazio())
        return std::nullopt;
    try {
        db::Connection &c = db::Connection::named(dataBaseNameThread);
        // Sent behind the label's data query: its answer, when the box still stands (its
        // answer wait is the refresh's own).
        if (m_refrescos.enviados && enviado >= 0 && !m_desfeita && !isNull(etiqueta.idLoteEntradaGerado))
            return c.takeThen(enviado);
        if (c.inTransaction())
            return std::nullopt;
        db::ScopedStatementTimeout limite(c, r.tempoLimiteMs);
        return c.execPrepared(r.sql, r.params);
    } catch (const std::exception &) {
        return std::nullopt;   // bookkeeping: the window reads itself
    }
}

void TGeraEtiquetaTesteira::ui(const std::function<void(LabelJobWindow &)> &step)
{
    const std::shared_ptr<LabelJobWindow> w = etiqueta.janela;
    if (!w)
        return;
    runOnUiThread([&] { step(*w); });
}

bool TGeraEtiquetaTesteira::caixaEmAberto() const
{
    return t_private && !isNull(etiqueta.idLoteEntradaGerado) && !m_desfeita && !t_private->entregue;
}

void TGeraEtiquetaTesteira::liberaMensagens()
{
    if (!t_private)
        return;
    while (!t_private->mensagens.isEmpty()) {
        const QPair<QString, int> m = t_private->mensagens.takeFirst();
        mostra(m.first, m.second);
    }
}

void TGeraEtiquetaTesteira::EtiquetaEntregue()
{
    if (!t_private)
        return;
    t_private->entregue = true;
    entrega::registraEntregue(db::Connection::named(dataBaseNameThread), etiqueta.nomeTerminal,
                              etiqueta.idLoteEntradaGerado, etiqueta.numeroCaixa);
    liberaMensagens();
}

void TGeraEtiquetaTesteira::mensagem(const QString &texto, int fonte)
{
    if (caixaEmAberto()) {
        t_private->mensagens.append({texto, fonte});
        return;
    }
    liberaMensagens();
    mostra(texto, fonte);
}

void TGeraEtiquetaTesteira::mostra(const QString &texto, int fonte)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = fonte;
    disparaSomErro = true;
    station::MostraMensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

void TGeraEtiquetaTesteira::MostraMensagem(const QString &texto, int tamanhoFonte)
{
    mensagem(texto, tamanhoFonte);
}

void TGeraEtiquetaTesteira::falha(const QString &texto, int fonte)
{
    validouEtq = false;
    mensagem(texto, fonte);
}

// --- the box in one statement --------------------------------------------------------------

// Runs kGravaCaixa for the label: false when it did nothing (the step-by-step road then runs).
// Keeps the checks' reads for ValidaEtiqueta, the box (or its insert's error) for
// GravaLoteEntrada and the primary layout for the print step. A server that is gone or a
// statement that timed out ends the run as a failed recording does (whether the box was
// committed is settled by the delivery record); any other error leaves it to the
// step-by-step road, which meets it where it is and words it as it always did.
bool TGeraEtiquetaTesteira::gravaCaixa(bool sorteia)
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    const TEtiqueta &e = etiqueta;
    const bool valida = e.validaTesteira;
    const bool uso = usoComACaixa(e) && e.idLayoutImpressao != 0;
    const double idLayout = e.idLayoutImpressao;
    const auto guardado = layoutsGuardados().constFind(idLayout);
    db::Params p = paramsCaixa(e);
    // A box the statement records is a production box (labelOne sets the same before it
    // records one).
    for (auto &v : p)
        if (v.first == QLatin1String("producao") && e.geraLoteEntrada)
            v.second = 1;
    p += {
        {QStringLiteral("valida"), valida},
        {QStringLiteral("tendal"), e.origemProcessoLinha == QLatin1String("T")},
        {QStringLiteral("falha_local"), valida && falhaVerificacaoLocal(e)},
        {QStringLiteral("grava"), e.geraLoteEntrada},
        {QStringLiteral("sorteia"), sorteia},
        {QStringLiteral("numero_lote"), e.numeroLote},
        {QStringLiteral("codigo_produto"), e.codigoProduto.trimmed()},
        {QStringLiteral("validade"), e.dataValidade.isValid() ? QVariant(e.dataValidade) : QVariant()},
        {QStringLiteral("id_layout"), uso ? QVariant(idLayout) : QVariant()},
        {QStringLiteral("impressao_layout"), uso && guardado != layoutsGuardados().constEnd() ? guardado->impressao : QString()},
        {QStringLiteral("registra_uso"), uso},
        {QStringLiteral("lock_timeout_ms"), bookkeepingLockTimeoutMs()},
        {QStringLiteral("estacao"), station::NomeEstacao()},
    };
    db::Result r;
    try {
        r = c.execPrepared(kGravaCaixa, p);
    } catch (const db::DbError &ex) {
        const QString estado = ex.sqlState();
        if (estado.startsWith(QLatin1String("08")) || estado.startsWith(QLatin1String("57"))) {
            const QString m = kFalhaGeral + kCR + errorText(ex);
            mensagem(m, 12);
            station::Abort();
        }
        qWarning().noquote() << "label job: box statement failed, step by step instead:" << errorText(ex).left(300);
        return false;
    }
    if (r.isEmpty() || !r.value(0, gcConcluida).toBool())
        return false;

    if (sorteia) {
        etiqueta.numeroCaixa = r.value(0, gcNumero).toString();
        if (!isNull(r.value(0, gcFabrica)))
            etiqueta.codigoFabricaCodBar = r.value(0, gcFabrica).toString();
    }
    if (valida)
        t_private->leitura = r;
    if (e.geraLoteEntrada && (!isNull(r.value(0, gcIdCaixa)) || !isNull(r.value(0, gcErroEstado)))) {
        Private::Gravacao g;
        g.id = r.value(0, gcIdCaixa);
        if (!isNull(r.value(0, gcErroEstado)))
            g.erro = db::DbError::fromServer(r.value(0, gcErroTexto).toString(), r.value(0, gcErroEstado).toString(),
                                             r.value(0, gcErroDetalhe).toString());
        t_private->gravacao = std::move(g);
        // The window's refreshes after this label, for the box recorded (see enviaRefrescos).
        if (!isNull(r.value(0, gcIdCaixa)) && isNull(r.value(0, gcErroEstado)) && e.janela) {
            for (const auto &[refresco, indice] : {std::pair{e.janela->refrescoResumo(), &m_refrescos.resumo},
                                                   std::pair{e.janela->refrescoSaldoProducao(), &m_refrescos.saldo}}) {
                if (refresco.vazio())
                    continue;
                *indice = int(m_refrescos.comandos.size());
                m_refrescos.comandos.append({refresco.sql, refresco.params, refresco.tempoLimiteMs});
            }
        }
    }

    // The primary layout: its row follows the box's when the label passed and its box stands.
    int cabecalho = -1;
    for (int i = 1; i < r.rowCount() && cabecalho < 0; ++i)
        if (r.value(i, gcLinha).toInt() == 1)
            cabecalho = i;
    if (cabecalho < 0)
        return true;
    QHash<double, LayoutLido> &guardados = layoutsGuardados();
    if (isNull(r.value(cabecalho, gcImpressao))) {
        guardados.remove(idLayout);
        t_private->primarioLido = true;   // no such layout
        return true;
    }
    if (r.value(cabecalho, gcLido).toBool()) {
        LayoutLido l;
        l.impressao = r.value(cabecalho, gcImpressao).toString();
        l.descricao = r.value(cabecalho, gcDescricao).toString();
        l.sql = r.value(cabecalho, gcSql).toString();
        l.ativo = r.value(cabecalho, gcAtivo).toInt();
        l.modelo = r.value(cabecalho, gcNovoLayout).toDouble() == 1;
        for (int i = 0; i < 3; ++i)
            l.modelos << r.value(cabecalho, gcModelos + i).toString();
        for (int i = cabecalho + 1; i < r.rowCount(); ++i)
            if (r.value(i, gcLinha).toInt() == 2)
                l.fields.append(layoutFieldOf(r, i, gcCampos));
        guardados.insert(idLayout, l);
    } else if (!guardados.contains(idLayout)) {
        return true;   // confirmed a layout no longer held: the print step reads it
    }
    t_private->primarioLido = true;
    t_private->primario = guardados.value(idLayout);
    // A template's resolution code as the print step reads it: "1" when the terminal has no
    // row; a blank one is left to the print step (which words it).
    t_private->resolucao = !r.value(cabecalho, gcResolucaoLida).toBool()
                               ? QStringLiteral("1")
                               : txt::trim(r.value(cabecalho, gcResolucao).toString());
    if (!r.value(cabecalho, gcUso).toBool() && !t_private->primario->modelo)
        qWarning().noquote() << "layout" << idText(idLayout) << "printed; its use was not recorded:"
                             << r.value(cabecalho, gcUsoErro).toString();
    return true;
}

// --- box numbers ------------------------------------------------------------------------------

QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    try {
        const db::Result r = db::Connection::named(dataBaseNameThread)
                                 .execPrepared(kNumeroCaixa, {{QStringLiteral("id_linha_producao"), etiqueta.idLinhaProducao}});
        if (r.isEmpty())
            return QString();
        return formataNumeroCaixa(r, 0);
    } catch (const std::exception &) {
        return QString();
    }
}

// The box number from the line's factory code, number format, company flag and drawn number
// (columns `first` to `first` + 3 of the first row); also keeps the factory code.
QString TGeraEtiquetaTesteira::formataNumeroCaixa(const db::Result &r, int first)
{
    try {
        if (!isNull(r.value(0, first)))
            etiqueta.codigoFabricaCodBar = r.value(0, first).toString();
        QString formato = r.value(0, first + 1).toString();
        if (formato.isEmpty())
            formato = QStringLiteral("00000000");
        QString numero = txt::formatFloat(formato, r.value(0, first + 3).toDouble());
        if (r.value(0, first + 2).toInt() == 1)
            numero += txt::formatFloat(QStringLiteral("000"), r.value(0, first).toDouble());
        return numero;
    } catch (const std::exception &) {
        return QString();
    }
}

// --- checks -----------------------------------------------------------------------------------

void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    const TEtiqueta &e = etiqueta;
    // One round trip for the clock and the look-ups of checks 3, 4 and 11; when it fails,
    // each is read on its own (with its own error handling).
    db::Result leitura;
    bool lido = false;
    if (t_private->leitura) {
        leitura = std::move(*t_private->leitura);
        t_private->leitura.reset();
        lido = !leitura.isEmpty();
    } else try {
        leitura = c.execPrepared(kLeituraValidacao, {{QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
                                                     {QStringLiteral("numero_lote"), e.numeroLote},
                                                     {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
                                                     {QStringLiteral("codigo_produto"), e.codigoProduto.trimmed()}});
        lido = !leitura.isEmpty();
    } catch (const std::exception &) {
    }
    m_agora = lido ? leitura.value(0, 0).toDateTime() : station::DataHoraServidor(dataBaseNameThread);
    const bool tendal = e.origemProcessoLinha == QLatin1String("T");
    const bool retorno = e.etiquetaRetornoMateriaPrima;

    // 1: pieces against the raw material that entered production.
    if (e.validaPcPrdRastreabilidade) {
        try {
            const QVariant v = c.execPrepared(kPecasRastreabilidade, {{QStringLiteral("sequencial_produto"), e.sequencialProduto},
                                                                {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
                                                                {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp}})
                                   .value(0, 0);
            const double restante = v.toDouble();
            const double comparada = retorno ? e.qtdEtiquetas : e.qtdPC;
            if (restante < comparada)
                falha(QStringLiteral("Rastreabilidade Ativada para esta OP!") + kCR + kCR
                          + QStringLiteral("Quantidade de Peças informada (") + num(comparada)
                          + QStringLiteral(") ultrapassou a quantidade restante possível(") + num(restante)
                          + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!"), 18);
        } catch (const std::exception &) {
            validouEtq = false;   // a database error fails the label without a message
        }
    }

    // 2: factory code on carcass-rail lines.
    if (tendal && validouEtq)
        if (const auto f = falhaCodigoFabrica(e))
            falha(f->texto, f->fonte);

    if (!tendal) {
        const auto existe = [&](const QString &table, const QString &column, const QString &key) {
            try {
                return !isNull(station::BuscaValor(table, column, column, key, QString(), dataBaseNameThread));
            } catch (const std::exception &) {
                return false;
            }
        };
        if (validouEtq && !(lido ? leitura.value(0, 1).toBool()
                                 : existe(QStringLiteral("VORDA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"),
                                          isNull(e.idTabelaPcp) ? QString() : num(e.idTabelaPcp.toDouble()))))
            falha(QStringLiteral("Ordem de Produção não informada!") + kCR + QStringLiteral("É necessário Informar!"), 24);
        if (validouEtq && !(lido ? leitura.value(0, 2).toBool()
                                 : existe(QStringLiteral("VORDA_PCP.PARAMETRO_LOTE"), QStringLiteral("NUMERO_LOTE"), num(e.numeroLote))))
            falha(QStringLiteral("Informe o Lote!"), 35);
        if (validouEtq)   // 5 to 10
            if (const auto f = falhaPecasPeso(e))
                falha(f->texto, f->fonte);
        if (validouEtq) {   // 11: the order item
            try {
                QVariant situacaoLida, produzida;
                bool itemExiste;
                if (lido) {
                    itemExiste = leitura.value(0, 3).toBool();
                    situacaoLida = leitura.value(0, 4);
                    produzida = leitura.value(0, 5);
                } else {
                    const db::Result r = c.execPrepared(kItemOrdem, {{QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
                                                                     {QStringLiteral("codigo_produto"), e.codigoProduto.trimmed()}});
                    itemExiste = !r.isEmpty();
                    situacaoLida = r.value(0, 0);
                    produzida = r.value(0, 1);
                }
                if (itemExiste) {
                    const QString situacao = situacaoLida.toString();
                    if (situacao == QLatin1String("P"))
                        falha(QStringLiteral("Item em Pausa!"), 35);
                    else if (situacao == QLatin1String("C"))
                        falha(QStringLiteral("Item já concluído!"), 35);
                    else if (produzida.toDouble() > 0)
                        falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ")
                                  + e.codigoProduto + QStringLiteral(" e OP ") + valueText(e.idTabelaPcp) + QStringLiteral(" !"), 18);
                }
            } catch (const std::exception &ex) {
                falha(errorText(ex), 12);
            }
        }
        if (validouEtq && e.OrdemProducaoGenerica) {   // 12: generic orders close their item when full
            try {
                const db::Result r = c.execPrepared(kSaldoItemGenerico, {{QStringLiteral("sequencial_produto"), e.sequencialProduto},
                                                                         {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
                                                                         {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp}});
                if (!r.isEmpty() && r.value(0, 2).toString() == QLatin1String("A")) {
                    double novo;
                    if (e.unidadeMedidaProduto == QLatin1String("U"))
                        novo = r.value(0, 0).toDouble() + (retorno ? e.qtdEtiquetas : 1);
                    else
                        novo = r.value(0, 1).toDouble() + (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido);
                    if (r.value(0, 3).toDouble() < novo) {
                        c.execPrepared(QStringLiteral("UPDATE /*PRG# 4902*/ vorda_pcp.item_tabela_pcp SET situacao = 'C' "
                                                      " WHERE id_item_tabela_pcp = :id_item_tabela_pcp"),
                                       {{QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp}});
                        if (retorno)
                            falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
                    }
                }
            } catch (const std::exception &) {
            }
        }
        if (validouEtq)   // 13
            if (const auto f = falhaLimitesPeso(e))
                falha(f->texto, f->fonte);
    }

    // 14: expiry.
    if (validouEtq && (!e.dataValidade.isValid() || e.dataValidade < m_agora))
        falha(QStringLiteral("Data de Validade(") + txt::dateToStr(e.dataValidade.date()) + QStringLiteral(") inválida!!"), 20);

    const auto ordemIniciada = [&] {
        try {
            return c.execPrepared(kSituacaoOrdem, {{QStringLiteral("id_tabela_pcp"), e.idTabelaPcp}}).value(0, 0).toString()
                   == QLatin1String("Iniciada");
        } catch (const std::exception &) {
            return true;   // database errors are ignored
        }
    };
    const QString naoIniciada = QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!");
    // 15
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && !ordemIniciada())
        falha(naoIniciada, 25);
    // 16: yield parameter.
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && e.producao == 1) {
        try {
            if (c.execPrepared(kParametroRendimento, {{QStringLiteral("sequencial_produto"), e.sequencialProduto}}).isEmpty())
                falha(QStringLiteral("Rendimento ativado!!!") + kCR + QStringLiteral("Produto ") + e.codigoProduto.trimmed()
                          + QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + kCR
                          + QStringLiteral("Processo abortado!"), 25);
        } catch (const std::exception &) {
        }
    }
    // 17: balance of the traced raw-material reception.
    if (validouEtq && !isNull(e.idRastreioOrigem)) {
        const TRastreioOrigem r = BuscaRastreioOrigem(e.idRastreioOrigem);
        if (r.unidadeMedida.toUpper() == QLatin1String("KG")
            && (retorno ? r.saldoProduzir < e.pesoRetornoMateriaPrima : e.pesoLiquido > r.saldoProduzir)) {
            const QString f = QStringLiteral("#####0.00");
            falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ")
                      + txt::formatFloat(f, r.pesoRecepcionado) + QStringLiteral(" Kg, Quantidade Produzida ")
                      + txt::formatFloat(f, r.pesoProduzido) + QStringLiteral(" Kg. Ordem de Recebimento ")
                      + num(r.idOrdemRecebimento) + QStringLiteral(" de ") + txt::dateToStr(r.dataRecebimento.date())
                      + QStringLiteral(" ID. Rastreio: ") + num(r.idRastreioOrigem), 18);
        }
    }
    // 18
    if (validouEtq && retorno && !ordemIniciada())
        falha(naoIniciada, 25);
    // 19: return balance (also when the label already failed).
    if (retorno) {
        try {
            const QVariant saldo = c.execPrepared(kSaldoRetorno, {{QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
                                                                  {QStringLiteral("sequencial_produto"), e.sequencialProduto}})
                                       .value(0, 0);
            if (!isNull(saldo) && saldo.toDouble() < e.pesoRetornoMateriaPrima)
                falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos ")
                          + txt::formatFloat(QStringLiteral("#,##0.000"), e.pesoRetornoMateriaPrima - saldo.toDouble())
                          + QStringLiteral("Kg lançados na Entrada da Produção !"), 25);
        } catch (const std::exception &) {
        }
    }
}

TRastreioOrigem TGeraEtiquetaTesteira::BuscaRastreioOrigem(const QVariant &idRastreio)
{
    TRastreioOrigem r;
    const db::Result q = db::Connection::named(dataBaseNameThread)
                             .execPrepared(kRastreioOrigem, {{QStringLiteral("id_recepcao_item_rastreado"), idRastreio}});
    if (q.isEmpty())
        return r;
    r.idOrdemRecebimento = q.value(0, 0).toDouble();
    r.dataRecebimento = q.value(0, 1).toDateTime();
    r.idRastreioOrigem = q.value(0, 2).toDouble();
    r.unidadeMedida = q.value(0, 3).toString();
    r.pesoRecepcionado = q.value(0, 4).toDouble();
    r.pesoProduzido = q.value(0, 5).toDouble();
    r.saldoProduzir = r.pesoRecepcionado - r.pesoProduzido;
    return r;
}

// --- recording --------------------------------------------------------------------------------

// A constraint violation in the operator's words (vorda.mensagem_restricao, through the
// server's pkg_erro.mensagem_erro: "Pré-etiqueta já utilizada em outra caixa!" when two
// terminals tie one pre-label to a box); any other error, or a lookup that fails, as it is.
static QString textoRestricao(db::Connection &c, const std::exception &ex)
{
    const auto *d = dynamic_cast<const db::DbError *>(&ex);
    if (d && d->sqlState().startsWith(QLatin1String("23"))) {
        try {
            const QString texto = c.exec(QStringLiteral("SELECT /*PRG# 4902*/ pkg_erro.mensagem_erro(:erro)"),
                                         {{QStringLiteral("erro"), d->message()}})
                                      .value(0, 0)
                                      .toString();
            if (!texto.trimmed().isEmpty())
                return texto;
        } catch (const std::exception &) {
        }
    }
    return errorText(ex);
}

void TGeraEtiquetaTesteira::GravaLoteEntrada()
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    const TEtiqueta &e = etiqueta;
    try {
        // Recorded already by kGravaCaixa (or refused there), or inserted here.
        std::optional<Private::Gravacao> feita;
        feita.swap(t_private->gravacao);
        if (feita && feita->erro)
            throw *feita->erro;
        if (feita && !isNull(feita->id))
            etiqueta.idLoteEntradaGerado = feita->id;
        else
            etiqueta.idLoteEntradaGerado = c.execPrepared(kInsereLoteEntrada, paramsCaixa(e)).value(0, 0);

        if (e.janela) {
            // The ids came with the request, or the window is asked for them.
            bool aberta = e.idsEtiquetaInterna && !e.idsEtiquetaInterna->isEmpty();
            QList<QVariant> ids = e.idsEtiquetaInterna.value_or(QList<QVariant>());
            if (!e.idsEtiquetaInterna)
                ui([&](LabelJobWindow &w) {
                    aberta = w.etiquetaInternaAberta();
                    if (aberta)
                        ids = w.idsEtiquetaInterna();
                });
            if (aberta) {
                for (const QVariant &id : ids)
                    c.execPrepared(QStringLiteral("UPDATE /*PRG# 4902*/ VORDA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :id_lote_entrada "
                                                  " WHERE ID_ETIQUETA_INTERNA = :id_etiqueta_interna"),
                                   {{QStringLiteral("id_lote_entrada"), etiqueta.idLoteEntradaGerado},
                                    {QStringLiteral("id_etiqueta_interna"), id}});
                ui([](LabelJobWindow &w) { w.reabreEtiquetaInterna(); });
            }
        }

        // Every box of a pre-label's job gets its automated-production row; the first row with
        // a standing box is the reading's main row (the one the pre-label's unique key counts),
        // the others name it.
        if (e.geraProducaoAutomatica) {
            const QString plc = e.PreEtiquetasLeitura + QStringLiteral("%") + txt::formatFloat(QStringLiteral("00"), e.PreEtiquetaQtdePecas)
                                + QStringLiteral("%") + num(e.pesoLiquido * 1000) + QStringLiteral("g");
            const QVariant id =
                c.execPrepared(QStringLiteral(
                                   "INSERT /*PRG# 4902*/ INTO VORDA_PCP.PRODUCAO_AUTOMATICA (id_producao_automatica, id_linha_producao, "
                                   "  id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc, "
                                   "  mensagem_erro, id_tabela_pcp, origem_automatica, id_producao_automatica_principal) "
                                   "VALUES (nextval('vorda_pcp.sq_producao_automatica'), :id_linha_producao, :id_pre_etiqueta, "
                                   "  :id_lote_entrada, :data_producao, LOCALTIMESTAMP(0), upper(session_user), :string_plc, "
                                   "  'Gerado Lote Entrada (Saída de Produção)', :id_tabela_pcp, 0, :principal) "
                                   "RETURNING id_producao_automatica"),
                               {{QStringLiteral("id_linha_producao"), orNull(e.idLinhaProducao)},
                                {QStringLiteral("id_pre_etiqueta"), e.PreEtiquetaID},
                                {QStringLiteral("id_lote_entrada"), etiqueta.idLoteEntradaGerado},
                                {QStringLiteral("data_producao"), e.dataProducao.isValid() ? QVariant(e.dataProducao) : QVariant()},
                                {QStringLiteral("string_plc"), plc},
                                {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
                                {QStringLiteral("principal"), t_private->producaoAutomaticaPrincipal}})
                    .value(0, 0);
            if (isNull(t_private->producaoAutomaticaPrincipal)) {
                t_private->producaoAutomaticaPrincipal = id;
                t_private->caixaPrincipal = etiqueta.idLoteEntradaGerado;
            }
        }
    } catch (const std::exception &ex) {
        // The box first, then the operator.
        const QString m = kFalhaGeral + kCR + textoRestricao(c, ex);
        DesfazEtiqueta(QStringLiteral("05-") + m);
        mensagem(m, 12);
        station::Abort();
    }
}

// Every box of the job records the request's shares: each label of a request is a box with
// the request's pieces, so each box comes from the same slaughter lots.
void TGeraEtiquetaTesteira::GravaLoteAbate()
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    // Labels of one weighing issued one per piece share its slaughter lots out piece by piece.
    const QList<TLoteAbate> partes =
        etiqueta.etiquetaRetornoMateriaPrima
            ? partesLoteAbate(etiqueta.listaLoteAbate, etiqueta.qtdPC, etiqueta.iteracaoEtiquetas, etiqueta.qtdEtiquetas)
            : QList<TLoteAbate>(etiqueta.listaLoteAbate);
    try {
        for (const TLoteAbate &l : partes)
            c.execPrepared(QStringLiteral(
                               "INSERT /*PRG# 4902*/ INTO VORDA_PCP.LOTE_ENTRADA_LOTE_ABATE "
                               "  (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate, quantidade_peca) "
                               "VALUES (nextval('VORDA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE'), :id_lote_entrada, :id_lote_abate, "
                               "  coalesce(:quantidade_peca::integer, 0)) "
                               "ON CONFLICT (id_lote_entrada, id_lote_abate) DO UPDATE "
                               "  SET quantidade_peca = VORDA_PCP.LOTE_ENTRADA_LOTE_ABATE.quantidade_peca + EXCLUDED.quantidade_peca"),
                           {{QStringLiteral("id_lote_entrada"), etiqueta.idLoteEntradaGerado},
                            {QStringLiteral("id_lote_abate"), l.idLoteAbate},
                            {QStringLiteral("quantidade_peca"), l.quantidadePeca}});
    } catch (const std::exception &ex) {
        const QString m = kFalhaGeral + kCR + errorText(ex);
        DesfazEtiqueta(QStringLiteral("06-") + m);
        mensagem(m, 12);
        station::Abort();
    }
}

bool TGeraEtiquetaTesteira::AtualizaPrateleira()
{
    try {
        ColocaNaPrateleira(dataBaseNameThread, etiqueta.tipoPrateleira, etiqueta.sequencialProduto, etiqueta.numeroCaixa);
        return true;
    } catch (const std::exception &ex) {
        DesfazEtiqueta(QStringLiteral("01-") + errorText(ex));
        return false;
    }
}

// --- printing ---------------------------------------------------------------------------------

void TGeraEtiquetaTesteira::imprime()
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    const TEtiqueta &e = etiqueta;
    if (e.seta2ViaImpressa) {
        c.execPrepared(QStringLiteral("UPDATE /*PRG# 4902*/ VORDA_PCP.LOTE_ENTRADA SET segunda_via = 1 WHERE numero_caixa = :numero_caixa"),
                       {{QStringLiteral("numero_caixa"), e.numeroCaixa}});
        c.execPrepared(QStringLiteral("INSERT /*PRG# 4902*/ INTO VORDA_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) "
                                      "VALUES (:id_lote_entrada, :id_motivo_segunda_via, :estacao)"),
                       {{QStringLiteral("id_lote_entrada"), isNull(e.idLoteEntrada) ? QVariant(0) : e.idLoteEntrada},
                        {QStringLiteral("id_motivo_segunda_via"), isNull(e.idMotivoSegundaVia) ? QVariant(0) : e.idMotivoSegundaVia},
                        {QStringLiteral("estacao"), e.nomeTerminal}});   // unset: null (the empty text)
    }
    const LabelValues values = e.valoresLayout();
    LayoutPrinter printer(dataBaseNameThread, values, *this);
    if (t_private->primarioLido)
        printer.usaPrimarioLido(t_private->primario ? &*t_private->primario : nullptr, t_private->resolucao);
    bool ok = printer.ImprimeLayout(false);
    Impressaodll = printer.Impressaodll;
    if (ok)
        ok = printer.ImprimeLayout(true);
    etiquetaImpressa = printer.etiquetaImpressa;
    // A label of which nothing reached the printer and that was not undone yet is undone here.
    if (!t_private->entregue && !isNull(etiqueta.idLoteEntradaGerado) && !m_desfeita)
        DesfazEtiqueta(QStringLiteral("04-Falha na impressão"));
    if (!ok && e.seta2ViaImpressa)
        db::Connection::named(dataBaseNameThread).execPrepared(QStringLiteral("UPDATE /*PRG# 4902*/ VORDA_PCP.LOTE_ENTRADA SET segunda_via = 0 WHERE numero_caixa = :numero_caixa"),
                       {{QStringLiteral("numero_caixa"), e.numeroCaixa}});
}

// --- undo -------------------------------------------------------------------------------------

int desfazLockTimeoutMs()
{
    const qint64 ms = txt::strToIntDef(station::Settings::value(QStringLiteral("labels/undo_lock_timeout_ms")), 3000);
    return int(qBound<qint64>(qint64(1), ms, qint64(600000)));
}

namespace {

// A box left without a label whose trace could not be written yet (the server was gone): the
// next job writes it. Touched only under the job lock.
struct SemEtiqueta {
    QVariant idLoteEntrada;
    QString numeroCaixa;
    QString motivo;
    QString erro;
    QString nomeTerminal;
};
QList<SemEtiqueta> &semEtiquetaPendentes()
{
    static auto *l = new QList<SemEtiqueta>;   // lives until the process ends
    return *l;
}

const QString kInsereSemEtiqueta = QStringLiteral(
    "INSERT /*PRG# 4902*/ INTO VORDA_PCP.LOTE_ENTRADA_SEM_ETIQUETA "
    "  (id_lote_entrada, numero_caixa, motivo, erro, nome_terminal) "
    "VALUES (:id_lote_entrada, :numero_caixa, :motivo, :erro, :nome_terminal)");

db::Params semEtiquetaParams(const SemEtiqueta &s)
{
    return {{QStringLiteral("id_lote_entrada"), s.idLoteEntrada},
            {QStringLiteral("numero_caixa"), s.numeroCaixa},
            {QStringLiteral("motivo"), s.motivo.left(4000)},
            {QStringLiteral("erro"), s.erro.left(4000)},
            {QStringLiteral("nome_terminal"), s.nomeTerminal}};
}

} // namespace

void TGeraEtiquetaTesteira::gravaSemEtiquetaPendentes()
{
    QList<SemEtiqueta> &l = semEtiquetaPendentes();
    while (!l.isEmpty()) {
        try {
            db::Connection::named(dataBaseNameThread).execPrepared(kInsereSemEtiqueta, semEtiquetaParams(l.first()));
            l.removeFirst();
        } catch (const std::exception &e) {
            qWarning().noquote() << "label job: boxes without a label still not recorded:" << errorText(e);
            return;
        }
    }
}

void TGeraEtiquetaTesteira::reabreConexao()
{
    JobConnection &jc = jobConnection();
    {
        std::lock_guard<std::mutex> g(jobConnectionMutex());
        jc.conn.reset();
        jc.key.clear();
    }
    auto opened = entrega::abreConexaoJob(kConnectionName, t_private->identity);
    std::lock_guard<std::mutex> g(jobConnectionMutex());
    jc.conn = std::move(opened);
    jc.key = identityKey(t_private->identity);
}

// Frees the box's shelf slot and deletes the box with the reason, in one transaction that
// waits at most labels/undo_lock_timeout_ms for a lock.
void TGeraEtiquetaTesteira::desfaz(const QString &motivo, bool gravada)
{
    db::Connection &c = db::Connection::named(dataBaseNameThread);
    const QString espera = QString::number(desfazLockTimeoutMs());
    // The package variables are set in the deleting statement itself and live only inside its
    // transaction: the audit row of the delete takes the reason.
    const auto apaga = [&] {
        c.execPrepared(QStringLiteral("WITH pacote AS MATERIALIZED ( "
                                      "  SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true), "
                                      "         set_config('pkg_lote_entrada.v_motivo_nao_impressao', :motivo, true), "
                                      "         set_config('lock_timeout', :lock_timeout, true)) "
                                      "DELETE /*PRG# 4902*/ FROM VORDA_PCP.LOTE_ENTRADA "
                                      " WHERE id_lote_entrada = :id_lote_entrada AND EXISTS (SELECT 1 FROM pacote)"),
                       {{QStringLiteral("motivo"), motivo}, {QStringLiteral("lock_timeout"), espera},
                        {QStringLiteral("id_lote_entrada"), etiqueta.idLoteEntradaGerado}});
    };
    if (etiqueta.atualizaPrateleira && !isNull(etiqueta.idLoteEntradaGerado)) {
        db::Transaction tx(c);
        c.execPrepared(QStringLiteral("SELECT set_config('lock_timeout', :lock_timeout, true)"),
                       {{QStringLiteral("lock_timeout"), espera}});
        LiberaPrateleira(dataBaseNameThread, etiqueta.idLoteEntradaGerado);
        if (gravada)
            apaga();
        tx.commit();
    } else if (gravada) {
        apaga();
    }
}

// Undoes the recorded box of a label that did not reach the printer. An undo that fails (a
// locked box row, a lost server) is tried once more on a fresh connection; when that fails
// too, the box stays recorded without a label: the operator is told its number, and a row of
// VORDA_PCP.LOTE_ENTRADA_SEM_ETIQUETA tells the supervisor. Never throws; the messages the
// label held back are shown afterwards.
void TGeraEtiquetaTesteira::DesfazEtiqueta(const QString &motivo)
{
    if (m_desfeita)
        return;
    // Some of this label is already at the printer: the box stays with its label.
    if (t_private && t_private->entregue) {
        qWarning().noquote() << "label job: box" << etiqueta.numeroCaixa << "keeps its printed label;" << motivo;
        return;
    }
    m_desfeita = true;
    const bool gravada = etiqueta.geraLoteEntrada && !isNull(etiqueta.idLoteEntradaGerado);
    if (!etiqueta.atualizaPrateleira && !gravada) {
        liberaMensagens();
        return;
    }
    QString erro;
    for (int tentativa = 1; tentativa <= 2; ++tentativa) {
        try {
            if (tentativa == 2) {
                if (!t_private)
                    break;
                reabreConexao();
            }
            desfaz(motivo, gravada);
            erro.clear();
            break;
        } catch (const std::exception &e) {
            erro = errorText(e);
            qWarning().noquote() << "label job: undo of box" << etiqueta.numeroCaixa << "failed (attempt" << tentativa
                                 << "):" << erro;
        }
    }
    if (erro.isEmpty()) {
        if (t_private && t_private->caixaPrincipal == etiqueta.idLoteEntradaGerado) {
            // Its automated-production row lost its box: the next box's row is the main one.
            t_private->producaoAutomaticaPrincipal = QVariant();
            t_private->caixaPrincipal = QVariant();
        }
    } else if (gravada) {
        const SemEtiqueta s{etiqueta.idLoteEntradaGerado, etiqueta.numeroCaixa, motivo, erro, etiqueta.nomeTerminal};
        try {
            db::Connection::named(dataBaseNameThread).execPrepared(kInsereSemEtiqueta, semEtiquetaParams(s));
        } catch (const std::exception &e) {
            qWarning().noquote() << "label job: box" << etiqueta.numeroCaixa << "without a label kept for the next job:"
                                 << errorText(e);
            semEtiquetaPendentes().append(s);
        }
        if (t_private)
            t_private->mensagens.append(
                {QStringLiteral("Atenção! A caixa ") + etiqueta.numeroCaixa
                     + QStringLiteral(" ficou gravada sem etiqueta e não pôde ser desfeita.") + kCR
                     + QStringLiteral("Estorne a caixa ") + etiqueta.numeroCaixa + QStringLiteral("!") + kCR + kCR + erro,
                 20});
    }
    liberaMensagens();
}

} // namespace labels
