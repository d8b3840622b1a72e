/*
 * Lets the user pick a printer port from a fixed list or type one. FormShow puts the saved port,
 * if readGrfPort finds one, into the edit text. OK trims the text and refuses an empty one. It
 * then saves the port through writeGrfPort and accepts only when that succeeds, so a failed write
 * leaves the dialog open with the error shown.
 */
#include "dialogs/grf_port_dialog.h"

#include "core/prompts.h"
#include "forms/guard.h"
#include "labels/graphics_packages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

TF_PortaImpressao::TF_PortaImpressao(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PortaImpressao"));
    setWindowTitle(QStringLiteral("Porta Impressão"));
    resize(300, 140);
    b_OK = addToolButton(QStringLiteral("b_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma a Porta de Impressão"));
    connect(b_OK, &QToolButton::clicked, this, guarded(this, [this] { b_OKClick(); }));

    auto *layout = new QVBoxLayout(clientArea());
    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), clientArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *inner = new QVBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so that a port missing from the list can be typed in.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("LPT1"),
                         QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"), QStringLiteral("COM1"),
                         QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    // No item is chosen and the text is empty, so the field stays blank unless FormShow finds a
    // saved port.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    inner->addWidget(ComboBox1);
    layout->addWidget(GroupBox1);
}

void TF_PortaImpressao::FormShow()
{
    TF_Single_Form5::FormShow();
    QString port;
    if (labels::readGrfPort(port))
        ComboBox1->setEditText(port);
}

void TF_PortaImpressao::b_OKClick()
{
    // Spaces around the text are dropped, e.g. " LPT1 " is saved as "LPT1". A text of only spaces
    // counts as empty.
    const QString port = ComboBox1->currentText().trimmed();
    if (port.isEmpty()) {
        showError(QStringLiteral("A porta de impressão não foi selecionada!"));
        return;
    }
    QString error;
    // On failure, writeGrfPort fills the error text that is shown.
    if (!labels::writeGrfPort(port, &error)) {
        showError(error);
        return;
    }
    accept();
}

} // namespace station
