// The station's keyboard map: every function key of the window, tested in a fixed order.

#include "station/station_window.h"

#include "forms/control_events.h"
#include "forms/guard.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QAbstractButton>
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

// A key mapped to a button presses it: a disabled button's key does nothing (click() on a
// disabled button is ignored), an enabled one runs the button's command.
void pressiona(QAbstractButton *button)
{
    if (button && button->isEnabled())
        button->click();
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
        pressiona(B_Producao);
        return;
    case Qt::Key_F2:
        pressiona(btnProduto);
        return;
    case Qt::Key_F4:
        if (PnlPallet->isVisible() && b_pallet->isVisible())
            pressiona(b_pallet);
        return;
    case Qt::Key_F5:
        if (b_confirmaLote->isVisible() && b_confirmaLote->isEnabled())
            pressiona(b_confirmaLote);
        else
            pressiona(BitBtn3);
        return;
    case Qt::Key_F6:
        if (onlyAlt(e))
            pressiona(B_Tara);
        else if (noAlt(e) && PnlPallet->isVisible() && b_reabrirpallet->isVisible())
            pressiona(b_reabrirpallet);
        return;
    case Qt::Key_F7:
        if (pnlEtiqueta->isVisible() && edtEtiqueta->isEnabled())
            edtEtiqueta->setFocus();
        return;
    case Qt::Key_F8:
        pressiona(B_UltimaEtiqueta);
        return;
    case Qt::Key_F9:
        if (onlyAlt(e))
            pressiona(B_Lote);
        else if (noAlt(e))
            pressiona(btnLerPreEtiqueta);
        return;
    case Qt::Key_F10:
        pressiona(B_SegundaVia);
        return;
    case Qt::Key_F11:
        if (onlyAlt(e))
            pressiona(b_EstornaUltimaEtiqueta);
        else if (noAlt(e))
            pressiona(B_Estorno);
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
            pressiona(b_parar);
        return;
    default:
        return;
    }
}

} // namespace station
