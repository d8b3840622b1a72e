// Pre-labels: the pre-label button, the reading of a pre-label and the automatic loop.

#include "station/station_window.h"

#include "core/prompts.h"
#include "forms/modal_result.h"
#include "forms/wait_cursor.h"
#include "station/pre_label_reader.h"
#include "rules/pre_label_rules.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace station {

// Reads one pre-label for the next box and, on confirmation, hands its product and piece count to
// this window; a cancelled reading ends the automatic loop.
void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick()
{
    // 1.
    WaitCursor espera;
    // The automatic loop is on only when the line parameter is exactly 1.
    vAumomatizarLeituraPreEtiquetaSaidaProducao = linha(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")).toInt() == 1;
    // 2.
    if (!pesagemAtiva) {
        // The wait cursor is restored before the refusal so it does not stay over the message.
        espera.restore();
        MostraMensagemPadrao(prelabel_msg::PesagemInativa, 15, false);
        return;
    }
    // 3.
    vPreEtiquetasID = QVariant();
    vPreEtiquetasQtdePecas = 0;
    vPreEtiquetasEtiqueta.clear();
    std::unique_ptr<TF_LeituraPreEtiqueta> leitura(new TF_LeituraPreEtiqueta(this));
    espera.restore();
    leitura->edtEtiqueta->clear();
    leitura->edtQtdePecas->clear();
    // With pre-weighing, the piece count comes from the pre-label and cannot be typed.
    leitura->pecasSomenteLeitura(vUtilizaPrePesagem);
    // 4.
    if (leitura->exec() == mrOk) {
        // 5. The operator only weighs now.
        vPreEtiquetasID = leitura->vID_PreEtiqueta;
        vPreEtiquetasEtiqueta = leitura->edtEtiqueta->text();
        // Stopped so the bar-code read window does not clear the product the pre-label put in.
        if (TimerLeitorUSB && TimerLeitorUSB->isActive())
            TimerLeitorUSB->stop();
        // A blank or non-numeric count gives 0; the spin box then holds it within its range, and
        // that accepted value is the one kept.
        AdrockSpinEdit1->setValue(leitura->FQtdePecas.trimmed().toInt());
        vPreEtiquetasQtdePecas = AdrockSpinEdit1->value();
        // Runs the piece-count checks and the tare for the new count before both fields are
        // locked.
        AdrockSpinEdit1Exit();
        AdrockSpinEdit1->setReadOnly(true);
        Edit2->setReadOnly(true);
    } else {
        // 6.
        vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    }
}

void TF_ImpressaoEtiquetas::AtualizaBotaoPreEtiqueta()
{
    // A hidden button is left as it is; a shown one follows whether weighing is active.
    if (btnLerPreEtiqueta && !btnLerPreEtiqueta->isHidden())
        btnLerPreEtiqueta->setEnabled(pesagemAtiva);
    AdrockSpinEdit1->setReadOnly(vUtilizaPrePesagem);
}

} // namespace station
