// The station's keyboard map: every function key of the window, tested in a fixed order.

#include "station/station_window.h"

#include "forms/control_events.h"
#include "forms/guard.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace station {

namespace {

bool onlyAlt(const QKeyEvent *e)
{
    return (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) == Qt::AltModifier;
}

bool noAlt(const QKeyEvent *e)
{
    return !(e->modifiers() & Qt::AltModifier);
}

// A button's command runs even when the button is shown disabled (the command decides).
void runCommand(TF_ImpressaoEtiquetas *w, void (TF_ImpressaoEtiquetas::*command)())
{
    (w->*command)();
}

} // namespace

bool TF_ImpressaoEtiquetas::FormKeyPress(QKeyEvent *)
{
    // Enter does not move the focus in this window.
    return false;
}

bool TF_ImpressaoEtiquetas::FormKeyDown(QKeyEvent *e)
{
    teclaPressionada = quint16(e->key());
    if (e->key() < Qt::Key_F1 || e->key() > Qt::Key_F12)
        return false;
    // A function key is the window's, also when its command stops.
    guard(this, [&] { executaTecla(e); });
    return true;
}

void TF_ImpressaoEtiquetas::executaTecla(QKeyEvent *e)
{
    QWidget *focused = QApplication::focusWidget();
    const bool lotFieldFocused = focused == edtNumeroLote || focused == edtQtdPecasLote
                                 || (focused && edtQtdPecasLote->isAncestorOf(focused));
    switch (e->key()) {
    case Qt::Key_F1:
        if (B_Producao->isEnabled())
            runCommand(this, &TF_ImpressaoEtiquetas::B_ProducaoClick);
        return;
    case Qt::Key_F2:
        runCommand(this, &TF_ImpressaoEtiquetas::btnProdutoClick);
        return;
    case Qt::Key_F4:
        if (PnlPallet->isVisible() && b_pallet->isVisible())
            runCommand(this, &TF_ImpressaoEtiquetas::b_palletClick);
        return;
    case Qt::Key_F5:
        if (b_confirmaLote->isVisible() && b_confirmaLote->isEnabled())
            runCommand(this, &TF_ImpressaoEtiquetas::b_confirmaLoteClick);
        else
            runCommand(this, &TF_ImpressaoEtiquetas::BitBtn3Click);
        return;
    case Qt::Key_F6:
        if (onlyAlt(e)) {
            if (B_Tara->isEnabled())
                runCommand(this, &TF_ImpressaoEtiquetas::B_TaraClick);
        } else if (noAlt(e) && PnlPallet->isVisible() && b_reabrirpallet->isVisible()) {
            runCommand(this, &TF_ImpressaoEtiquetas::b_reabrirpalletClick);
        }
        return;
    case Qt::Key_F7:
        if (pnlEtiqueta->isVisible())
            edtEtiqueta->setFocus();
        return;
    case Qt::Key_F8:
        runCommand(this, &TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick);
        return;
    case Qt::Key_F9:
        if (onlyAlt(e))
            runCommand(this, &TF_ImpressaoEtiquetas::B_LoteClick);
        else if (noAlt(e))
            runCommand(this, &TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick);
        return;
    case Qt::Key_F10:
        runCommand(this, &TF_ImpressaoEtiquetas::B_SegundaViaClick);
        return;
    case Qt::Key_F11:
        if (onlyAlt(e)) {
            if (b_EstornaUltimaEtiqueta->isEnabled())
                runCommand(this, &TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick);
        } else if (noAlt(e)) {
            runCommand(this, &TF_ImpressaoEtiquetas::B_EstornoClick);
        }
        return;
    case Qt::Key_F3:
        if (pnlLoteAbate->isVisible()) {
            PreencheLotesAnteriores();
            if (lotFieldFocused && focused != edtNumeroLote)
                focusControl(edtNumeroLote);
            else if (focused == edtNumeroLote)
                focusControl(edtQtdPecasLote);
            else
                focusControl(edtNumeroLote);
        } else {
            LeituraEtiquetasInternas(true);
            if (!vProdutoExigeLeituraEtiqueta && AdrockSpinEdit1->isEnabled())
                focusControl(AdrockSpinEdit1);
        }
        return;
    case Qt::Key_F12:
        if (!lotFieldFocused && pnlParar->isVisible())
            runCommand(this, &TF_ImpressaoEtiquetas::b_pararClick);
        return;
    default:
        return;
    }
}

} // namespace station
