/*
 * Turns database values and window inputs into the station's decisions. These cover which process
 * letters a user may use and their origin codes, which reversal commands apply, and the company's
 * parameter row read into a plain struct. They also cover the production day, the print date, and
 * the ticked, enabled and visible state of the four weighing boxes. Every function takes values
 * and returns values, so the caller must read its controls and the parameter query first and write
 * the returned states back. EstadoEstacao carries the shared working state; its two reset methods
 * clear different, non-overlapping subsets of it.
 */
#include "rules/station_rules.h"

#include "db/query.h"

#include <QTime>

namespace station {

namespace {

int asInt(const QVariant &v)
{
    return v.isNull() ? 0 : int(v.toDouble());
}

// Follows the same null-as-zero rule as asInt, without the truncation.
double asDouble(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Gives a null QVariant for a column the query does not have. A row lacking some columns is
// therefore still read, and asInt/asDouble turn each missing column into 0.
QVariant field(const db::Query &q, const char *name)
{
    const QString column = QString::fromLatin1(name);
    return q.hasField(column) ? q.field(column) : QVariant();
}

} // namespace

bool concedeDireito(const QVariant &valor)
{
    if (valor.isNull())
        return false;
    bool ok = false;
    const double v = valor.toDouble(&ok);
    return ok && v == 1.0;
}

// Pairs the fixed letters with the rights by position and stops at the shorter list, so three
// rights only consider D, M and T. For example, rights {1, null, 1, 2, 1} give D, T, I.
QStringList letrasComDireito(const QVector<QVariant> &direitos)
{
    static const QStringList letras = {QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("T"),
                                       QStringLiteral("E"), QStringLiteral("I")};
    QStringList out;
    for (int i = 0; i < letras.size() && i < direitos.size(); ++i)
        if (concedeDireito(direitos.at(i)))
            out << letras.at(i);
    return out;
}

// The comparison is case-sensitive, so "d" yields an empty origin.
QString origemDaLetra(const QString &letra)
{
    if (letra == QLatin1String("D"))
        return QStringLiteral("P");
    if (letra == QLatin1String("E") || letra == QLatin1String("M") || letra == QLatin1String("I")
        || letra == QLatin1String("T"))
        return letra;
    return QString();
}

QString nomeDaOrigem(const QString &letra)
{
    if (letra == QLatin1String("D"))
        return QStringLiteral("Desossa");
    if (letra == QLatin1String("E"))
        return QStringLiteral("Embutidos");
    if (letra == QLatin1String("M"))
        return QStringLiteral("Miúdos");
    if (letra == QLatin1String("I"))
        return QStringLiteral("Industrializados");
    if (letra == QLatin1String("T"))
        return QStringLiteral("Tendal");
    return QString();
}

RegraEstorno regraEstorno(const QString &tipoPermissao)
{
    RegraEstorno r;
    r.estorno = tipoPermissao == QLatin1String("T");
    // estornaUltima follows estorno, so the value that enables the full reversal also enables the
    // last-label one. Anything other than "T" or "U", including empty text, leaves both false.
    r.estornaUltima = r.estorno || tipoPermissao == QLatin1String("U");
    return r;
}

// A stored 0 is not empty, because its text is "0".
bool vazio(const QVariant &valor)
{
    return valor.isNull() || valor.toString().isEmpty();
}

ParametrosProducao leParametrosProducao(const db::Query &q)
{
    ParametrosProducao p;
    // When the query is inactive, empty or past its last row, the struct keeps all its defaults
    // and encontrado stays false. Callers must check encontrado before trusting the zeros.
    if (!q.isActive() || q.isEmpty() || q.eof())
        return p;
    p.encontrado = true;
    p.producao = field(q, "PRODUCAO");
    p.reprocessamento = field(q, "REPROCESSAMENTO");
    p.reclassificacao = field(q, "RECLASSIFICACAO");
    p.horaInicioDia = field(q, "HORA_INICIO_DIA").toString();
    p.horaTransacao = field(q, "HORA_TRANSACAO").toString();
    p.impressaoAutomaticaProducao = asInt(field(q, "IMPRESSAO_AUTOMATICA_PRODUCAO"));
    p.impressaoAutomaticaMiudos = asInt(field(q, "IMPRESSAO_AUTOMATICA_MIUDOS"));
    p.impressaoAutomaticaTendal = asInt(field(q, "IMPRESSAO_AUTOMATICA_TENDAL"));
    p.utilizaEstocagemProducao = asInt(field(q, "UTILIZA_ESTOCAGEM_PRODUCAO"));
    p.utilizaEstocagemMiudos = asInt(field(q, "UTILIZA_ESTOCAGEM_MIUDOS"));
    p.taraCarretilha = asDouble(field(q, "TARA_CARRETILHA"));
    p.taraGancheira = asDouble(field(q, "TARA_GANCHEIRA"));
    p.desmontarPalletLerEtqExp = asInt(field(q, "DESMONTAR_PALLET_LER_ETQ_EXP"));
    p.habilitadoUE = asInt(field(q, "HABILITADO_UE"));
    p.utilizaControleParadas = asInt(field(q, "UTILIZA_CONTROLE_PARADAS"));
    p.idMotivoEstorno = field(q, "ID_MOTIVO_ESTORNO");
    const QVariant limite = field(q, "LIMITE_TEMPO_ESTORNO_ETIQUETA");
    // A null or absent limit keeps the default 5, whereas a stored 0 gives 0. Every other integer
    // column read here turns null into 0.
    p.limiteTempoEstornoEtiqueta = limite.isNull() ? 5 : asInt(limite);
    p.utilizaColetaAmostraLote = asInt(field(q, "UTILIZA_COLETA_AMOSTRA_LOTE"));
    p.quantidadeSegundaVia = asInt(field(q, "QUANTIDADE_SEGUNDA_VIA"));
    p.confirmarProdutoSaidaProd = asInt(field(q, "CONFIRMAR_PRODUTO_SAIDA_PROD"));
    p.informarLayoutReprocesso = asInt(field(q, "INFORMAR_LAYOUT_REPROCESSO"));
    return p;
}

QDate diaProducao(const QDateTime &servidor, const QString &horaInicioDia, const QString &horaTransacao)
{
    // For example, with a start of "06:00" and a server time of "05:30" on the 10th, the day is
    // the 9th. With a blank start, or a time of "06:00" or later, it stays the 10th.
    QDate dia = servidor.date();
    // Both are "HH24:MI" texts of equal length: text order is time order.
    if (!horaInicioDia.trimmed().isEmpty() && horaTransacao < horaInicioDia)
        dia = dia.addDays(-1);
    return dia;
}

bool dataImpressaoTravada(const QString &letra, const QVariant &permiteAlterarData)
{
    // A null column reads as 0.
    return letra != QLatin1String("T") && asInt(permiteAlterarData) == 0;
}

namespace {

// Null gives an invalid QDate. Other values go through toDateTime, so text that does not parse
// also ends as an invalid date.
QDate dateOf(const QVariant &v)
{
    return v.isNull() ? QDate() : v.toDateTime().date();
}

} // namespace

QDate dataProducaoEmVigor(const QString &letra, const QDate &dia, const DatasProduto &produto)
{
    // On "T" lines the product's production date is ignored even when it is set.
    if (letra != QLatin1String("T") && !produto.dataProducao.isNull())
        return dateOf(produto.dataProducao);
    return dia;
}

// Checks run in a fixed order. For example, on a "D" line with no label date, a production date of
// the 3rd and a slaughter date of the 1st, the result is the 3rd whatever dataProducaoDataAbate
// says.
QDate dataImpressao(const QString &letra, const QDate &dia, const DatasProduto &produto,
                    bool dataProducaoDataAbate)
{
    if (letra == QLatin1String("T"))
        return dia;
    if (!produto.dataEtiqueta.isNull())
        return dateOf(produto.dataEtiqueta);
    if (!produto.dataProducao.isNull())
        return dateOf(produto.dataProducao);
    if (dataProducaoDataAbate && !produto.dataAbate.isNull())
        return dateOf(produto.dataAbate);
    return dia;
}

bool dataImpressaoLiberada(const QString &letra, const QVariant &permiteAlterarData, bool itemFixaData,
                           bool usuarioPodeAlterar, bool dataProducaoDataAbate, bool leituraEtiquetaPorcionado)
{
    // The lock is checked first, so a locked line returns false whatever the other flags are.
    // Otherwise all four conditions must hold; for example, a fixed-date item blocks the box even
    // for a user allowed to change dates.
    if (dataImpressaoTravada(letra, permiteAlterarData))
        return false;
    return !itemFixaData && usuarioPodeAlterar && !dataProducaoDataAbate && !leituraEtiquetaPorcionado;
}

bool dataPosteriorAoServidor(const QDate &data, const QDateTime &servidor)
{
    // An invalid date is never later, so an unset date returns false.
    return data.isValid() && data > servidor.date();
}

bool pesagemAutomaticaPorProcesso(const QString &letra, const ParametrosProducao &p, bool entradaProduto)
{
    // Only the value 1 counts as on. "I" proposes automatic weighing only when called from product
    // entry, and any unknown letter returns false.
    if (letra == QLatin1String("D") || letra == QLatin1String("E"))
        return p.impressaoAutomaticaProducao == 1;
    if (letra == QLatin1String("M") || (letra == QLatin1String("I") && entradaProduto))
        return p.impressaoAutomaticaMiudos == 1;
    if (letra == QLatin1String("T"))
        return p.impressaoAutomaticaTendal == 1;
    return false;
}

// There are three outcomes: fixed standard weight, variable standard weight, or neither. Each
// branch fills all four boxes before returning, and each brace triple is marcado, habilitado,
// visivel in CaixaEstado's order. An unset marcado leaves that box's tick as the window has it.
SaidaPesoPadrao ajustaPesoPadrao(const EntradaPesoPadrao &e, const ParametrosProducao &p)
{
    SaidaPesoPadrao s;
    const bool fixo = e.permitePesoPadrao == 1 && e.tipoPesoPadrao == QLatin1String("A");
    const bool variavel = e.permitePesoPadrao == 1 && e.tipoPesoPadrao == QLatin1String("V");
    // A fixed weight on a lot with loteSobra 1 falls through to the third branch. So does an
    // unloaded product or a user without the standard weight.
    const bool pesoFixoEmLoteSobra = fixo && e.loteSobra == 1;
    const bool pode = e.usuarioUsaPesoPadrao && e.produtoCarregado && !pesoFixoEmLoteSobra;

    if (pode && fixo) {
        // The box is ticked, and stays editable only when portion labels are not being read.
        s.pesoPadrao = {true, !e.leituraEtiquetaPorcionado, true};
        if (e.leituraEtiquetaPorcionado)
            s.pesagemAutomatica = {std::nullopt, !e.protocoloPrix, true};
        else
            s.pesagemAutomatica = {false, false, true};
        // Multiple labels keep their current tick but become editable.
        s.multiplasEtiquetas = {std::nullopt, true, true};
        s.pesoPadraoVariavel = {false, false, false};
        return s;
    }
    if (pode && variavel) {
        s.pesoPadrao = {false, false, false};
        // Under protocoloPrix, automatic weighing is forced off and locked. Otherwise the process
        // letter proposes its tick and the box stays editable.
        if (e.protocoloPrix)
            s.pesagemAutomatica = {false, false, true};
        else
            s.pesagemAutomatica = {pesagemAutomaticaPorProcesso(e.letra, p, e.entradaProduto), true, true};
        s.multiplasEtiquetas = {std::nullopt, false, true};
        s.pesoPadraoVariavel = {true, false, true};
        return s;
    }
    // This is the branch with no standard weight in use: the box is unticked and locked but still
    // visible.
    s.pesoPadrao = {false, false, true};
    if (e.protocoloPrix) {
        s.pesagemAutomatica = {false, false, true};
    } else {
        s.pesagemAutomatica = {std::nullopt, true, true};
        // The automatic-weighing tick is re-proposed only when the product or order item changed
        // and edit2Habilitado is set. Otherwise the window keeps its current tick.
        if (e.produtoOuItemMudou && e.edit2Habilitado) {
            // "M" and "I" both read impressaoAutomaticaMiudos here without the product-entry
            // condition. So, unlike in pesagemAutomaticaPorProcesso, an "I" line is proposed even
            // outside product entry.
            const bool mi = e.letra == QLatin1String("M") || e.letra == QLatin1String("I");
            s.pesagemAutomatica.marcado = mi ? p.impressaoAutomaticaMiudos == 1
                                             : pesagemAutomaticaPorProcesso(e.letra, p, e.entradaProduto);
        }
    }
    s.multiplasEtiquetas = {false, false, true};
    s.pesoPadraoVariavel = {false, false, false};
    return s;
}

int linhasListaProdutos(int altura)
{
    // This uses integer division: a height of 420 gives 8 - 1 = 7 rows, and any height under 50
    // gives -1.
    return altura / 50 - 1;
}

// Touches only the pre-label id and the user-lot flag. reiniciaNaExibicao resets neither, so both
// keep their values across repeated shows.
void EstadoEstacao::limpaNaCriacao()
{
    vPreEtiquetasID = QVariant();
    gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
}

// Many fields are not reset here and keep their values across shows. Among them are Origem,
// nomeTerminal, loteSobra, the lot data, and the product's weight and tare fields.
void EstadoEstacao::reiniciaNaExibicao()
{
    vUtilizaPrePesagem = false;
    qtdePecaLoteOld = 0;
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    codigoEAN13Lido.clear();
    codigoEAN13LidoOld.clear();
    p_tara = 0;
    generica = 1;
    multiplas_etiquetas = false;
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    verifica_tara = false;
    pesagemAtiva = false;
    idioma = 0;
    replicar = 0;
    contador_botao = 0;
    leituraEtiquetaPorcionado = false;
    Operacao = QStringLiteral("PR");
    numero_caixa.clear();
    producao = reimpressao = reprocessa = reclassifica = false;
    ultima_etiqueta = segunda_via = Estorno = false;
    layout_padrao = true;
    vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
}

} // namespace station
