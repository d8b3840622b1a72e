/*
 * Builds one SQL query over the terminal (P), its scale items (PBI) and the scale model (B) for a
 * station and company, runs it, and copies the first row into a TParametrizacaoPeriferico.
 * Item-or-terminal and item-or-model fallbacks are resolved inside the SQL by COALESCE, so the
 * loader sees one value per column name. The Row reader turns nulls into 0 or the empty text.
 * Parity and flow-control texts become enums through ParidadeDoTexto and ControleFluxoDoTexto.
 * Item 0 asks for the default item, and CarregaParametrizacaoPadrao is that call.
 */
#include "scale/terminal_parameters.h"

#include "db/query.h"

#include <cmath>

namespace station {

namespace {

// Item-or-terminal columns: the scale item's value when set, else the terminal's.
const char *const kItemOrTerminal[] = {
    "ARMAZENA_BUFFER", "PORTA", "SLEEP", "CARACTER_ESTAB", "CARACTER_ZERADA",
    "MASCARA_STRING_PESO", "UTILIZA_ESTABILIZACAO_BALANCA", "TAMANHO_STRING", "NUMERO_DECIMAIS",
    "INICIO_STRING", "FIM_STRING", "POSICOES_PESO", "POSICOES_ESTAB",
    "QUANTIDADE_VERIFICACAO_PESO", "VARIACAO_VERIFICACAO_PESO", "BITS_SEGUNDOS", "BITS_DADOS",
    "BITS_PARADA", "PARIDADE", "CONTROLE_FLUXO", "INTERVALO_PESO",
};

// Terminal-only columns.
const char *const kTerminal[] = {
    "UTILIZA_ESTABILIZACAO_BALANCAO", "CASAS_DECIMAIS_ARREDONDA_PESO",
    "PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR", "STRING_FIM_LEITOR",
    "BITS_SEGUNDOS_LEITOR", "BITS_DADOS_LEITOR", "BITS_PARADA_LEITOR", "PARIDADE_LEITOR",
    "CONTROLE_FLUXO_LEITOR", "ENVIAR_FEEDBACK_LEITOR_SERIAL",
    "ATIVA_LEITOR_2", "PORTA_LEITOR_2", "TIPO_LEITOR_2", "STRING_INICIO_LEITOR_2",
    "STRING_FIM_LEITOR_2", "BITS_SEGUNDOS_LEITOR_2", "BITS_DADOS_LEITOR_2", "BITS_PARADA_LEITOR_2",
    "PARIDADE_LEITOR_2", "CONTROLE_FLUXO_LEITOR_2", "ENV_FEEDBACK_LEITOR_SERIAL_2",
    "TAMANHO_STRING_LEITOR_2",
    "UTILIZA_LEITOR_PH", "PORTA_LEITOR_PH", "TIPO_LEITOR_PH", "BITS_SEGUNDOS_LEITOR_PH",
    "BITS_DADOS_LEITOR_PH", "BITS_PARADA_LEITOR_PH", "PARIDADE_LEITOR_PH",
    "CONTROLE_FLUXO_LEITOR_PH", "STRING_INICIO_LEITOR_PH", "STRING_FIM_LEITOR_PH",
    "TAMANHO_MEDICAO_PH", "POSICAO_INICIO_MEDICAO_PH", "NUMERO_DECIMAIS_MEDICAO_PH",
    "TAMANHO_STRING_LEITOR_PH",
    "USA_SPOOL_IMPRESSAO_ETIQUETA", "TERMINAL_SEM_PORTA_SERIAL", "UTILIZA_RFID",
    "PORTA_IMPRESSORA_1", "PORTA_IMPRESSORA_2", "TERMINAL_DIF", "TROCAR_PROD_BALANCA_ZERADA",
    "EQUIP_CLAS_UTILIZA", "EQUIP_CLAS_CONFIRMACAO_AUTO", "EQUIP_CLAS_CARC_INI_STR",
    "EQUIP_CLAS_CARC_FIM_STR", "EQUIP_CLAS_PORTA", "EQUIP_CLAS_BITS_SEGUNDOS",
    "EQUIP_CLAS_BITS_DADOS", "EQUIP_CLAS_BITS_PARADA", "EQUIP_CLAS_PARIDADE",
    "EQUIP_CLAS_CONTROLE_FLUXO", "EQUIP_CLAS_INICIO_TOUCINHO", "EQUIP_CLAS_TAMANHO_TOUCINHO",
    "EQUIP_CLAS_INICIO_LOMBO", "EQUIP_CLAS_TAMANHO_LOMBO", "EQUIP_CLAS_INICIO_PCM",
    "EQUIP_CLAS_TAMANHO_PCM",
};

// Builds the whole statement. With defaultItem, the filter keeps the rows whose item is marked
// default, plus a terminal row with no item joined at all. Otherwise it keeps the one item whose
// id is bound to :ITEM_BALANCA.
QString statement(bool defaultItem)
{
    QStringList columns;
    // Without a joined model row, the name falls back to the terminal's BALANCA column, and the
    // routine falls back to 'G', which escolheRotina reads as the generic routine.
    columns << QStringLiteral("COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) AS BALANCA")
            << QStringLiteral("COALESCE(B.ROTINA, 'G') AS ROTINA");
    // Each name expands to, for example, "COALESCE(PBI.PORTA, P.PORTA) AS PORTA". The item's value
    // wins whenever it is not null.
    for (const char *c : kItemOrTerminal)
        columns << QStringLiteral("COALESCE(PBI.%1, P.%1) AS %1").arg(QLatin1String(c));
    // Bare terminal columns keep their own name as the result name, which is the name Row reads
    // them by.
    for (const char *c : kTerminal)
        columns << QStringLiteral("P.%1").arg(QLatin1String(c));
    // These columns come from the item only, or from the item and then the scale model, never from
    // the terminal. Without a joined item they are null and read as 0 or empty.
    columns << QStringLiteral("PBI.TAMANHO_BUFFER")
            << QStringLiteral("COALESCE(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) AS FORMA_ENVIO_PESO")
            << QStringLiteral("COALESCE(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) AS POSICAO_INICIO_SEQ_PESAGEM")
            << QStringLiteral("COALESCE(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) AS TAMANHO_SEQ_PESAGEM")
            << QStringLiteral("PBI.COMANDO_LEITURA_BALANCA")
            << QStringLiteral("PBI.PROTOCOLO_CAPTURA_PESO")
            << QStringLiteral("PBI.COMUNICACAO")
            << QStringLiteral("PBI.IP")
            << QStringLiteral("PBI.IP_PORTA")
            << QStringLiteral("PBI.DETECTAR_PORTA_SERIAL")
            << QStringLiteral("PBI.ID_PARAMETRO_BALANCA_ITEM")
            << QStringLiteral("PBI.ID_PARAMETRO_BALANCA_ITEM AS ID_ITEM_BALANCA")
            << QStringLiteral("P.ID_PARAMETRO_BALANCA");

    QString sql = QStringLiteral("/*ROTINASBALANCA*/\nSELECT ") + columns.join(QStringLiteral(",\n       "))
        + QStringLiteral("\n  FROM VORDA_PCP.PARAMETRO_BALANCA P"
                         "\n  LEFT JOIN VORDA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"
                         "\n  LEFT JOIN VORDA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA"
                         "\n WHERE P.ESTACAO = :NOME_ESTACAO"
                         "\n   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // When the left join finds no item row, PBI.PADRAO is null and COALESCE makes it 1, so a
    // terminal without items still yields its row. The item-id filter drops that row, because
    // PBI.ID_PARAMETRO_BALANCA_ITEM is then null.
    sql += defaultItem ? QStringLiteral("\n   AND COALESCE(PBI.PADRAO, 1) = 1")
                       : QStringLiteral("\n   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    // Several qualifying rows: the first one, always the same.
    sql += QStringLiteral("\n ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM");
    return sql;
}

// Reads the query's current row by column name. It holds a reference to the query, so it must not
// outlive it; CarregaParametrizacaoPeriferico uses it only inside its own scope.
class Row {
public:
    explicit Row(const db::Query &q) : m_q(q) {}
    QString text(const char *column) const
    {
        const QVariant v = m_q.field(QLatin1String(column));
        // A null column becomes the empty text, so upper() and first() of a null are empty too.
        return v.isNull() ? QString() : v.toString();
    }
    QString upper(const char *column) const { return text(column).toUpper(); }
    // Only the first character is kept: a value of "ST" reads as "S".
    QString first(const char *column) const { return text(column).left(1); }
    double real(const char *column) const
    {
        const QVariant v = m_q.field(QLatin1String(column));
        // A null column reads as 0.0, and so do integer(), int32(), int16() and isOne() built on
        // it.
        return v.isNull() ? 0.0 : v.toDouble();
    }
    // Integer columns; a fractional value is truncated, as an integer read does.
    qint64 integer(const char *column) const { return qint64(std::trunc(real(column))); }
    // The value goes through the 64-bit truncation first, so 3.9 reads as 3 and -3.9 as -3.
    qint32 int32(const char *column) const { return qint32(integer(column)); }
    qint16 int16(const char *column) const { return qint16(integer(column)); }
    // Only a value that truncates to exactly 1 counts: 1 and 1.7 are true, while 2, 0 and null are
    // false.
    bool isOne(const char *column) const { return integer(column) == 1; }
    TParidadePeriferico parity(const char *column) const { return ParidadeDoTexto(upper(column)); }
    TControleFluxo flow(const char *column) const { return ControleFluxoDoTexto(upper(column)); }

private:
    const db::Query &m_q;
};

} // namespace

// The text is upper-cased again here, so callers may pass it in any case. Empty text falls through
// to ppEspaco, not to the struct's default of ppNenhum, so a null parity column gives space
// parity.
TParidadePeriferico ParidadeDoTexto(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return TParidadePeriferico::ppNenhum;
    if (t == QLatin1String("PAR"))
        return TParidadePeriferico::ppPar;
    // This literal is not Latin-1 ASCII, so it is compared as a QString. Qt's Unicode upper-casing
    // turns "ímpar" into "ÍMPAR" before the comparison.
    if (t == QStringLiteral("ÍMPAR"))
        return TParidadePeriferico::ppImpar;
    if (t == QLatin1String("MARCA"))
        return TParidadePeriferico::ppMarca;
    return TParidadePeriferico::ppEspaco;
}

// "NENHUM" is not tested for: it reaches the final return like any unknown text, with the same
// result.
TControleFluxo ControleFluxoDoTexto(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("HARDWARE"))
        return TControleFluxo::cfHardware;
    if (t == QLatin1String("SOFTWARE"))
        return TControleFluxo::cfSoftware;
    return TControleFluxo::cfNenhum;
}

TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString &nomeEstacao,
                                                          int itemBalanca)
{
    TParametrizacaoPeriferico p;   // defaults

    db::Query q;
    // itemBalanca 0 selects the default-item filter, and :ITEM_BALANCA is bound below only when
    // the statement contains it.
    q.setSql(statement(itemBalanca == 0));
    q.setParam(QStringLiteral("NOME_ESTACAO"), nomeEstacao);
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    if (itemBalanca != 0)
        q.setParam(QStringLiteral("ITEM_BALANCA"), itemBalanca);
    q.open();
    // An empty result returns the untouched defaults, with Parametrizado false. Errors from open()
    // are not caught and pass to the caller.
    if (q.eof())
        return p;

    // Only the first row is read. The ORDER BY makes it the lowest item id when several items
    // qualify.
    const Row r(q);
    // Set for any row found, even one whose columns are all null.
    p.Parametrizado = true;
    p.ArmazenaBuffer = r.isOne("ARMAZENA_BUFFER");
    p.Balanca = r.upper("BALANCA");
    p.TipoRotinaBalanca = r.upper("ROTINA");
    p.PortaComunicacao = r.upper("PORTA");
    p.TempoEspera = r.int32("SLEEP");
    p.CaracterEstab = r.first("CARACTER_ESTAB");
    p.CaracterOsc = r.first("CARACTER_ZERADA");
    p.MascaraStringPeso = r.text("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = r.int32("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = r.int32("UTILIZA_ESTABILIZACAO_BALANCAO");
    // Item-only column: it reads 0 when no item row is joined.
    p.TamanhoBuffer = r.int32("TAMANHO_BUFFER");
    p.TamanhoString = r.int32("TAMANHO_STRING");
    p.NumeroDecimais = r.int32("NUMERO_DECIMAIS");
    p.CaracterInicio = r.int32("INICIO_STRING");
    p.CaracterFim = r.int32("FIM_STRING");
    p.PosicoesInicioPeso = r.int32("POSICOES_PESO");
    p.PosicoesInicioEstab = r.int32("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = r.int32("QUANTIDADE_VERIFICACAO_PESO");
    // Read as an integer before widening, so a fraction is dropped: 2.5 becomes 2.0.
    p.VariacaoVerificacaoPeso = double(r.integer("VARIACAO_VERIFICACAO_PESO"));
    p.BitsSegundos = r.int32("BITS_SEGUNDOS");
    p.BitsDados = r.int32("BITS_DADOS");
    // Read as a real, so 1.5 stop bits keep their fraction, unlike EquipClasBitsParada below.
    p.BitsParada = r.real("BITS_PARADA");
    p.Paridade = r.parity("PARIDADE");
    p.ControleFluxo = r.flow("CONTROLE_FLUXO");
    p.IntervaloPeso = r.int32("INTERVALO_PESO");

    p.PortaComunicacaoLeitor = r.upper("PORTA_LEITOR");
    p.TipoLeitor = r.text("TIPO_LEITOR");
    p.StringInicioLeitor = r.text("STRING_INICIO_LEITOR");
    p.StringFimLeitor = r.text("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = r.int32("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = r.int32("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = r.real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = r.parity("PARIDADE_LEITOR");
    p.ControleFluxoLeitor = r.flow("CONTROLE_FLUXO_LEITOR");
    p.EnviarFeedBackLeitorSerial = r.int32("ENVIAR_FEEDBACK_LEITOR_SERIAL");

    // Item value first, then the scale model's value (see the COALESCE in statement).
    p.FormaEnvioPeso = r.int32("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = r.int32("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = r.int32("TAMANHO_SEQ_PESAGEM");

    p.AtivaLeitor2 = r.int32("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = r.upper("PORTA_LEITOR_2");
    p.TipoLeitor2 = r.text("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = r.text("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = r.text("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = r.int32("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = r.int32("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = r.real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = r.parity("PARIDADE_LEITOR_2");
    p.ControleFluxoLeitor2 = r.flow("CONTROLE_FLUXO_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = r.int32("ENV_FEEDBACK_LEITOR_SERIAL_2");

    p.PortaComunicacaoLeitorPH = r.upper("PORTA_LEITOR_PH");
    p.TipoLeitorPH = r.text("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = r.int32("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = r.int32("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = r.real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = r.parity("PARIDADE_LEITOR_PH");
    p.ControleFluxoLeitorPH = r.flow("CONTROLE_FLUXO_LEITOR_PH");
    p.TerminalPossuiLeitorPH = r.int32("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = r.text("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = r.text("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = r.int32("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = r.int32("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = r.int32("NUMERO_DECIMAIS_MEDICAO_PH");

    p.UsaSpoolImpressaoEtiqueta = r.isOne("USA_SPOOL_IMPRESSAO_ETIQUETA");
    // Kept as the column's number, not reduced to a flag, so any nonzero value stays as stored.
    p.TerminalSemPortaSerial = r.int32("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = r.int32("UTILIZA_RFID");

    p.EquipClasConfirmacaoAuto = r.isOne("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = r.text("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = r.text("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = r.upper("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = r.int32("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = r.int32("EQUIP_CLAS_BITS_DADOS");
    // Truncated through integer(): a stored 1.5 becomes 1.0.
    p.EquipClasBitsParada = double(r.integer("EQUIP_CLAS_BITS_PARADA"));
    p.EquipClasParidade = r.parity("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = r.flow("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = r.int16("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = r.int16("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = r.int16("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = r.int16("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = r.int16("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = r.int16("EQUIP_CLAS_TAMANHO_PCM");

    p.ComandoLeituraPrix = r.int16("COMANDO_LEITURA_BALANCA");
    // This field and protocoloCapturaPeso below are both read from PROTOCOLO_CAPTURA_PESO, so they
    // always hold the same value.
    p.protocoloBalancaPrix = r.int16("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = r.int16("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = r.int16("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = r.text("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = r.text("PORTA_IMPRESSORA_2");
    p.terminalDIF = r.int16("TERMINAL_DIF");
    p.balancaComunicacao = r.text("COMUNICACAO");
    p.balancaIP = r.text("IP");
    p.balancaIpPorta = r.int16("IP_PORTA");
    p.detectar_porta_serial = r.int16("DETECTAR_PORTA_SERIAL");
    // Both ids are stored as 64-bit integers in a QVariant. The item id is 0 when no item row was
    // joined.
    p.id_parametro_balanca_item = QVariant(r.integer("ID_PARAMETRO_BALANCA_ITEM"));
    p.id_parametro_balanca = QVariant(r.integer("ID_PARAMETRO_BALANCA"));
    return p;
}

// Passes item 0, which selects the default-item filter in statement.
TParametrizacaoPeriferico CarregaParametrizacaoPadrao(int codigoEmpresa, const QString &nomeEstacao)
{
    return CarregaParametrizacaoPeriferico(codigoEmpresa, nomeEstacao, 0);
}

} // namespace station
