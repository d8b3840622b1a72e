// The label conference: the internal labels read for the next box.

#include "dialogs/label_conference.h"

#include "core/prompts.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "platform/sound.h"
#include "scale/port_routines.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// A white base marks a field the user types into; the light grey one marks a field that is filled
// by the reader.
void pinta(QWidget *w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? Qt::white : QColor(0xF0, 0xF0, 0xF0));
    w->setPalette(p);
}

} // namespace

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    setWindowTitle(QStringLiteral("Etiquetas Lidas"));
    SpeedButton2->setText(QStringLiteral("&F5 - OK"));
    SpeedButton1->setText(QStringLiteral("&ESC - Cancela"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);

    auto *v = new QVBoxLayout(clientArea());
    v->setContentsMargins(12, 12, 12, 12);
    edtCodBarManual = new QLineEdit(clientArea());
    edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
    edtCodBarManual->setMinimumHeight(40);
    edtCodBarManual->setMaxLength(60);
    v->addWidget(edtCodBarManual);
    grdEtq = new QTableWidget(0, 1, clientArea());
    grdEtq->setObjectName(QStringLiteral("grdEtq"));
    grdEtq->setHorizontalHeaderLabels({QStringLiteral("Código de Barras")});
    grdEtq->horizontalHeader()->setStretchLastSection(true);
    grdEtq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEtq->setFocusPolicy(Qt::NoFocus);
    v->addWidget(grdEtq, 1);
    auto *rodape = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Lidas"), clientArea());
    lblLidas = new QLabel(QStringLiteral("000"), clientArea());
    lblLidas->setObjectName(QStringLiteral("lblLidas"));
    QFont grande = lblLidas->font();
    grande.setPointSize(24);
    grande.setBold(true);
    lblLidas->setFont(grande);
    rodape->addStretch(1);
    rodape->addWidget(caption);
    rodape->addWidget(lblLidas);
    v->addLayout(rodape);
    resize(560, 460);

    TimerLeitorUSB = new QTimer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    // Single-shot, one second. It is started by the first key of a keyboard reading and empties
    // the field when it fires.
    TimerLeitorUSB->setInterval(1000);
    TimerLeitorUSB->setSingleShot(true);
    connect(TimerLeitorUSB, &QTimer::timeout, this, guarded(this, [this] { TimerLeitorUSBTimer(); }));

    ComPortLeitor = new TComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new TComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    // Each packet from the serial reader goes through guard, like the button handlers.
    DataPacketLeitor->OnPacket = [this](QObject *, const QString &packet) {
        guard(this, [&] { DataPacketLeitorPacket(packet); });
    };

    // Upper case, whoever changes the text.
    connect(edtCodBarManual, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const QSignalBlocker block(edtCodBarManual);
            edtCodBarManual->setText(upper);
        }
    });
    // The event filter captures the keyboard reader's keys; onExit reads whatever is in the field
    // when focus leaves it.
    edtCodBarManual->installEventFilter(this);
    onExit(edtCodBarManual, [this] { leCodigo(); });
}

TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia()
{
    fechaLeitor();
}

void TF_ImpressaoEtiquetaConferencia::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // Only shows made by the program run FormShow, so the reader port is not opened a second time.
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_ImpressaoEtiquetaConferencia::hideEvent(QHideEvent *event)
{
    // Closing stops the success sound (it plays on its own and ends by itself) and the reader.
    TimerLeitorUSB->stop();
    fechaLeitor();
    TFilter5::hideEvent(event);
}

void TF_ImpressaoEtiquetaConferencia::FormShow()
{
    vConfirmado = false;
    // With no serial port, the field is editable and white. A serial reader opens its port and
    // makes the field read-only. Any other reader types into the field, which stays editable but
    // grey.
    parametroPeriferico = CarregaParametrizacaoPadrao(codigoEmpresa, nomeTerminal);
    if (parametroPeriferico.TerminalSemPortaSerial == 1) {
        edtCodBarManual->setReadOnly(false);
        pinta(edtCodBarManual, true);
    } else {
        const bool serial = parametroPeriferico.TipoLeitor == QLatin1String("S");
        if (serial)
            AbrePortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
        edtCodBarManual->setReadOnly(serial);
        pinta(edtCodBarManual, false);
    }
    mostraContagem();
    edtCodBarManual->setFocus();
}

void TF_ImpressaoEtiquetaConferencia::fechaLeitor()
{
    if (ComPortLeitor && ComPortLeitor->Connected())
        FechaPorta(ComPortLeitor);
}

void TF_ImpressaoEtiquetaConferencia::mostraContagem()
{
    // Pads to three digits, e.g. 7 shows "007". A count of 1000 or more shows in full, because the
    // width is only a minimum.
    lblLidas->setText(QStringLiteral("%1").arg(qEtq.size(), 3, 10, QLatin1Char('0')));
}

void TF_ImpressaoEtiquetaConferencia::adicionaEtiqueta(const TEtiquetaInterna &etiqueta)
{
    // qEtq and the grid grow together, so row r of the grid is always qEtq[r].
    qEtq.append(etiqueta);
    const int row = grdEtq->rowCount();
    grdEtq->insertRow(row);
    grdEtq->setItem(row, 0, new QTableWidgetItem(etiqueta.CODIGO_BARRA));
    grdEtq->setCurrentCell(row, 0);
    mostraContagem();
}

void TF_ImpressaoEtiquetaConferencia::leCodigo()
{
    // Enter, leaving the field and a serial packet all call here. The flag turns away a second
    // call made while a reading is still being handled.
    if (m_lendo)
        return;
    const QString codigo = edtCodBarManual->text();
    if (codigo.isEmpty())
        return;
    m_lendo = true;
    // In every case the field is emptied for the next label and the count shown.
    struct Fim {
        TF_ImpressaoEtiquetaConferencia *w;
        ~Fim()
        {
            w->edtCodBarManual->clear();
            w->m_qr.limpa();
            w->mostraContagem();
            if (w->limpaEtiquetaEstacao)
                w->limpaEtiquetaEstacao();
            if (w->isVisible())
                w->edtCodBarManual->setFocus();
            w->m_lendo = false;
        }
    } fim{this};

    const VerificacaoEtiqueta v = verificaEtiquetaInterna(codigo, qEtq, vIdItemTabelaPCP);
    // A refused label shows its message. Any result other than Consultar ends quietly, and Fim
    // still empties the field.
    if (v.resultado == VerificacaoEtiqueta::Recusada) {
        MostraMensagemPadrao(v.mensagem, 20, false);
        return;
    }
    if (v.resultado != VerificacaoEtiqueta::Consultar)
        return;
    db::Query q;
    q.setSql(internal_sql::Q_EtiquetaInterna);
    q.setParam(QStringLiteral("codigo_barra"), codigo);
    q.open();
    EtiquetaCadastrada e;
    // An empty result means the barcode is not registered. recusaEtiquetaCadastrada then decides
    // on the found flag and fields.
    e.encontrada = !q.isEmpty();
    if (e.encontrada) {
        e.id = q.field(QStringLiteral("ID_ETIQUETA_INTERNA")).toLongLong();
        e.idLoteEntrada = q.field(QStringLiteral("ID_LOTE_ENTRADA")).toLongLong();
        e.numeroCaixa = q.field(QStringLiteral("NUMERO_CAIXA")).toString();
    }
    const QString recusa = recusaEtiquetaCadastrada(e);
    if (!recusa.isEmpty()) {
        MostraMensagemPadrao(recusa, 20, false);
        return;
    }
    adicionaEtiqueta({e.id, v.produto, codigo});
    // The success sound plays only when its file exists; otherwise the system beep stands in.
    if (QFile::exists(okSoundFile()))
        TocaSomOk();
    else
        systemBeep();
}

void TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket(const QString &packet)
{
    QString texto = packet;
    // NUL characters are removed first. The value after the first "=" is then used, e.g.
    // "COD=ABC123" gives "ABC123"; when there is no "=", or nothing follows it, the whole trimmed
    // text is used.
    texto.remove(QChar(0));
    QString codigo = ValorAposIgual(texto).trimmed();
    if (codigo.isEmpty())
        codigo = texto.trimmed();
    {
        // Blocked so the code is set in upper case directly, without going through the textChanged
        // handler.
        const QSignalBlocker block(edtCodBarManual);
        edtCodBarManual->setText(codigo.toUpper());
    }
    // After leCodigo returns, by any path, both port buffers are cleared so leftover bytes do not
    // join the next packet.
    struct Limpa {
        TComPort *p;
        ~Limpa()
        {
            if (p && p->Connected())
                p->ClearBuffer(true, true);
        }
    } limpa{ComPortLeitor};
    leCodigo();
}

void TF_ImpressaoEtiquetaConferencia::TimerLeitorUSBTimer()
{
    TimerLeitorUSB->stop();
    // Drops a partial keyboard reading that was not completed within the second since its first
    // key.
    m_qr.limpa();
    edtCodBarManual->clear();
}

bool TF_ImpressaoEtiquetaConferencia::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the barcode field are captured, and only when the reader is not serial;
    // everything else passes to the base class.
    if (watched != edtCodBarManual || event->type() != QEvent::KeyPress
        || parametroPeriferico.TipoLeitor == QLatin1String("S"))
        return TFilter5::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const bool enter = isEnterKey(k);
    if (k->text().isEmpty() && !enter)
        return TFilter5::eventFilter(watched, event);   // arrows, shift: no reading key
    // A partial reading does not stay: one second after the first key the field is emptied.
    if (!TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();
    // Enter is passed as a null character with the enter flag set; any other key passes its first
    // character.
    switch (m_qr.tecla(enter ? QChar() : k->text().at(0), enter)) {
    case CapturaQrCode::Aceita:
        return TFilter5::eventFilter(watched, event);
    case CapturaQrCode::LimpaCampo:
        edtCodBarManual->clear();
        return true;
    case CapturaQrCode::Descarta:
        return true;
    case CapturaQrCode::Completa:
        // On a complete reading the whole assembled code replaces the field text, and the key
        // itself is swallowed.
        edtCodBarManual->setText(m_qr.codigo());
        return true;
    }
    return TFilter5::eventFilter(watched, event);
}

bool TF_ImpressaoEtiquetaConferencia::FormKeyDown(QKeyEvent *event)
{
    // Only F5 with no modifier confirms; Shift+F5 or Ctrl+F5 falls through to the base class.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        guard(this, [this] { SpeedButton2Click(); });
        return true;
    }
    return false;
}

bool TF_ImpressaoEtiquetaConferencia::FormKeyPress(QKeyEvent *event)
{
    // Enter reads the code and keeps the field ready for the next one.
    if (isEnterKey(event) && QApplication::focusWidget() == edtCodBarManual) {
        guard(this, [this] { leCodigo(); });
        return true;
    }
    return TFilter5::FormKeyPress(event);
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton2Click()
{
    // Set before done, so the caller can tell OK from cancel by this flag as well as by the
    // result.
    vConfirmado = true;
    done(mrOk);
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton1Click()
{
    // The question is asked only when labels have been read. On yes, definePecasEstacao, if it is
    // set, receives 0 before the dialog closes.
    if (!qEtq.isEmpty()) {
        if (!askYesNo(internal_msg::CancelaLeituras))
            return;
        if (definePecasEstacao)
            definePecasEstacao(0);
    }
    done(mrCancel);
}

void TF_ImpressaoEtiquetaConferencia::reject()
{
    // Esc and the window's close button end with mrCancel directly, without the question that
    // SpeedButton1Click asks.
    done(mrCancel);
}

} // namespace station
