// Scale reading: the terminal's scale list, the scale connections and the bar-code reader.
// The list and the parameters of the chosen scale are loaded here at show; connecting,
// reading frames and the weighing switch join this file with the scale-reading commands.

#include "station/station_window.h"

#include "core/prompts.h"
#include "db/u_vorda.h"
#include "station/station_window.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace station {

bool TF_ImpressaoEtiquetas::portaBalancaAberta() const
{
    return false;   // no serial scale is connected before production starts
}

bool TF_ImpressaoEtiquetas::clienteBalancaAtivo() const
{
    return false;   // no network scale is connected before production starts
}

void TF_ImpressaoEtiquetas::LimpaBufferBalanca()
{
}

void TF_ImpressaoEtiquetas::AbreListaBalancas()
{
    // 10. The terminal's scales.
    qryBalanca.close();
    qryBalanca.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    qryBalanca.setParam(QStringLiteral("nome_estacao"), NomeEstacao());
    qryBalanca.open();
    cmbBalanca->clear();
    for (int row = 0; row < qryBalanca.recordCount(); ++row)
        cmbBalanca->addItem(qryBalanca.result().value(row, QStringLiteral("DESCRICAO_BALANCA")).toString(),
                            qryBalanca.result().value(row, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")));
    if (!qryBalanca.isEmpty()) {
        B_Producao->setEnabled(true);
    } else {
        showWarning(QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        B_Producao->setEnabled(false);
    }
    // 11. The first scale, the list's look, its parameters and the frame reader's texts.
    qryBalanca.first();
    cmbBalanca->setCurrentIndex(qryBalanca.isEmpty() ? -1 : 0);
    const int item = qryBalanca.isEmpty() ? 0 : qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt();
    parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha(), NomeEstacao(), item);
    AjustaListaBalancas();
    ConfiguraLeitorInicioFim();
}

void TF_ImpressaoEtiquetas::AjustaListaBalancas()
{
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        cmbBalanca->hide();
        lblBalanca->hide();
        return;
    }
    cmbBalanca->show();
    lblBalanca->show();
    const bool single = qryBalanca.recordCount() == 1;
    cmbBalanca->setEnabled(!single);
    pintaCampo(cmbBalanca, !single);
}

void TF_ImpressaoEtiquetas::ConfiguraLeitorInicioFim()
{
    leitorInicio = parametroPeriferico.CaracterInicio != 0 ? QString(QChar(parametroPeriferico.CaracterInicio)) : QString();
    leitorFim = parametroPeriferico.CaracterFim != 0 ? QString(QChar(parametroPeriferico.CaracterFim)) : QString();
}

void TF_ImpressaoEtiquetas::AbreLeitorCodigoBarras()
{
}

void TF_ImpressaoEtiquetas::FechaLeitorCodigoBarras()
{
}

void TF_ImpressaoEtiquetas::MontaListaBalancas()
{
}

void TF_ImpressaoEtiquetas::FechaListaBalancas()
{
}

void TF_ImpressaoEtiquetas::cmbBalancaClick()
{
}

void TF_ImpressaoEtiquetas::b_LigaClick()
{
}

} // namespace station

namespace station {

// Called by the production command and product entry.

void TF_ImpressaoEtiquetas::CriaListaBalancas()
{
    // filled by scale reading
}

void TF_ImpressaoEtiquetas::ConectaBalanca()
{
    // filled by scale reading
}

void TF_ImpressaoEtiquetas::ConfiguraLeitorBalanca()
{
    // filled by scale reading
}

void TF_ImpressaoEtiquetas::AnexaLeitorBalanca(bool)
{
    // filled by scale reading
}

bool TF_ImpressaoEtiquetas::leitorCodigoBarrasAberto() const
{
    return false;   // filled by scale reading
}

void TF_ImpressaoEtiquetas::Liga()
{
    // filled by scale reading
}

void TF_ImpressaoEtiquetas::Desliga()
{
    // filled by scale reading
}

} // namespace station
