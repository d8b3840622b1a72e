// Internal labels: the reading of the pieces' internal labels for the next box (the label
// conference) and the list the label issue ties to the box.

#include "station/station_window.h"

#include "db/u_vorda.h"
#include "dialogs/label_conference.h"
#include "forms/control_events.h"
#include "rules/barcodes.h"

#include <QLineEdit>
#include <QSpinBox>
#include <memory>

namespace station {

// Runs the reading and discards its result. F3 calls it with forcar true, then reads
// vProdutoExigeLeituraEtiqueta itself.
void TF_ImpressaoEtiquetas::LeituraEtiquetasInternas(bool forcar)
{
    LeEtiquetasInternas(forcar);
}

// Returns whether the loaded product requires internal labels. The conference window opens only
// when a product is loaded, it requires labels, and the scanned code has exactly
// internalLabelLength characters or forcar is set. For example, a shorter code with forcar false
// returns at once, with no window.
bool TF_ImpressaoEtiquetas::LeEtiquetasInternas(bool forcar)
{
    // 1.
    const bool carregado = produtoCarregado();
    // Set before the early return, so callers see the current product's requirement even when no
    // window opens.
    vProdutoExigeLeituraEtiqueta = carregado && Q_DetalhesProduto.field(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).toInt() == 1;
    // 2.
    const bool identificado = codigoProtudoEtiquetaInterna.size() == internalLabelLength;
    if (!carregado || !(identificado || forcar) || !vProdutoExigeLeituraEtiqueta)
        return vProdutoExigeLeituraEtiqueta;
    // 3.
    std::unique_ptr<TF_ImpressaoEtiquetaConferencia> janela(new TF_ImpressaoEtiquetaConferencia(this));
    janela->vIdItemTabelaPCP = Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).toLongLong();
    janela->codigoEmpresa = empresaLinha();
    janela->nomeTerminal = nomeTerminal.isEmpty() ? NomeEstacao() : nomeTerminal;
    // These let the open window set the station's piece count and clear the scanned code.
    janela->definePecasEstacao = [this](int pecas) { AdrockSpinEdit1->setValue(pecas); };
    janela->limpaEtiquetaEstacao = [this] { codigoProtudoEtiquetaInterna.clear(); };
    // Captured before step 6 turns weighing off and may close the scanner, so termina can restore
    // both.
    const bool pesagemAntes = pesagemAtiva;
    const bool leitorAberto = leitorCodigoBarrasAberto();

    // 8. and 9., also when the reading ends by a failure.
    auto termina = [&] {
        // Confirmed: the piece count becomes the number of labels read, and the field is locked.
        // Cancelled: any labels read earlier are dropped.
        if (janela->vConfirmado) {
            AdrockSpinEdit1->setValue(int(janela->qEtq.size()));
            AdrockSpinEdit1Exit();
            AdrockSpinEdit1->setReadOnly(true);
            pintaCampo(AdrockSpinEdit1, false);
            etiquetaInterna = janela->qEtq;
        } else {
            etiquetaInterna.clear();
        }
        janela.reset();
        codigoProtudoEtiquetaInterna.clear();
        // Weighing and the station's own scanner come back as they were.
        pesagemAtiva = pesagemAntes;
        // Reopened only if it was open before the window and step 6 closed it.
        if (leitorAberto && !leitorCodigoBarrasAberto())
            AbreLeitorCodigoBarras();
        if (Edit2->isEnabled() && Edit2->isVisible())
            focusControl(Edit2);
    };
    try {
        // 4. A second reading continues the first.
        for (const TEtiquetaInterna &e : etiquetaInterna)
            janela->adicionaEtiqueta(e);
        // 5.
        if (identificado) {
            janela->edtCodBarManual->setText(codigoProtudoEtiquetaInterna);
            janela->leCodigo();
        }
        // 6. The window uses the scanner's port.
        pesagemAtiva = false;
        if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
            FechaLeitorCodigoBarras();
        // 7.
        janela->exec();
    } catch (...) {
        // Cleanup errors are swallowed so that the original exception is the one rethrown.
        try {
            termina();
        } catch (...) {
        }
        throw;
    }
    termina();
    return vProdutoExigeLeituraEtiqueta;
}

bool TF_ImpressaoEtiquetas::etiquetasInternasLidas()
{
    // confirmaImpressao refuses the box when the product requires labels and this is false.
    return !etiquetaInterna.isEmpty();
}

void TF_ImpressaoEtiquetas::LimpaEtiquetasInternas()
{
    // ImprimeEtiqueta calls this after each box whose product requires labels, so the next box
    // starts with an empty list.
    etiquetaInterna.clear();
    codigoProtudoEtiquetaInterna.clear();
    codigoProtudoEtiquetaInternaOLD.clear();
    coletorTeclas.clearInternalLabel();
}

} // namespace station
