/*
 * Builds the tare entry form on TFilter5's client area: a "Tara" label and a three-decimal numeric
 * edit in 14-point type. FormKeyDown sends Enter to the inherited SpeedButton2Click.
 */
#include "dialogs/tare_dialog.h"

#include "forms/guard.h"
#include "forms/num_edit.h"
#include "forms/single_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace station {

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
    setWindowTitle(QStringLiteral("Informe a Tara..."));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Tara"), clientArea());
    NumEdit2 = new TNumEdit(clientArea());
    NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
    NumEdit2->setDecimals(3);
    NumEdit2->setMinimumHeight(40);
    title->setBuddy(NumEdit2);
    g->addWidget(title, 0, 0);
    g->addWidget(NumEdit2, 0, 1);
    resize(360, 130);
}

bool TF_ImpressaoEtiquetasTara::FormKeyDown(QKeyEvent *event)
{
    // Returning true consumes Enter once it has been handled. Every other key returns false and is
    // left for normal processing.
    if (isEnterKey(event)) {
        guard(this, [this] { SpeedButton2Click(); });
        return true;
    }
    return false;
}

} // namespace station
