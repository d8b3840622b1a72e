/*
 * Shows errors that commands do not handle themselves, in a modal window that gives both the
 * user's wording and the raw text. Translate sends accounting errors to translateAccounting and
 * all other errors to translateMessage. translateMessage asks the server to word the error over an
 * already-open connection, and falls back to the raw text stripped of technical lines.
 * translateAccounting records the inconsistencies, shows them, and then resets them in a
 * transaction, in that order. Any failure along the way is added to the error shown. The first
 * window constructed is kept as the shared instance until it is destroyed.
 */
#include "errors/error_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/connection.h"
#include "errors/inconsistency_window.h"
#include "forms/guard.h"
#include "forms/key_preview.h"
#include "forms/prompts.h"
#include "forms/single_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <libpq-fe.h>

namespace station {

namespace {
// Set by the first constructor only and cleared only by that same instance's destructor; later
// windows do not replace it.
TF_Erro *theInstance = nullptr;
}

TF_Erro *TF_Erro::instance()
{
    // Q_ASSERT_X is checked in debug builds only; release builds return the pointer without
    // checking.
    Q_ASSERT_X(isUiThread(), "TF_Erro::instance", "the error window is reached from the UI thread only");
    return theInstance;
}

TF_Erro::TF_Erro(QWidget *parent, const QString &connectionName)
    : QDialog(parent), m_connectionName(connectionName)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 260);
    // Later windows leave the registered instance unchanged.
    if (!theInstance)
        theInstance = this;

    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *icons = new QVBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icons->addWidget(Image1);
    icons->addWidget(Image2);
    icons->addStretch(1);
    row->addLayout(icons);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont font = Memo1->font();
    font.setPointSize(11);
    Memo1->setFont(font);
    row->addWidget(Memo1, 1);
    outer->addLayout(row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setMinimumSize(90, 30);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(SpeedButton1);
    outer->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopiarInformacoesTecnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    CopiarInformacoesTecnicas1->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Memo1 reports the click position relative to its viewport, so the position is mapped from
    // the viewport; mapping from Memo1 itself would offset the menu.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at)); });

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(CopiarInformacoesTecnicas1, &QAction::triggered, this,
            [this] { CopiarInformacoesTecnicas1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { Fechar1Click(); });

    // Enter closes the window, wherever the focus is.
    m_keyPreview = new KeyPreview(this, [this](QKeyEvent *e) {
        if (!isEnterKey(e))
            return false;
        Fechar1->trigger();
        return true;
    });
}

TF_Erro::~TF_Erro()
{
    // Clears the shared pointer only when this window is the registered one.
    if (theInstance == this)
        theInstance = nullptr;
}

void TF_Erro::SpeedButton1Click()
{
    accept();
}

void TF_Erro::Fechar1Click()
{
    accept();
}

QString TF_Erro::technicalInformation(const QString &shown, const QString &technical)
{
    QStringList lines;
    // Example: shown "Falha" and technical "ERRO X" give "****** Mensagem Exibida
    // ******\nFalha\n\n****** Mensagem Técnica ******\nERRO X\n"; the empty QString makes the
    // blank line.
    lines << QStringLiteral("****** Mensagem Exibida ******") << shown << QString()
          << QStringLiteral("****** Mensagem Técnica ******") << technical;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TF_Erro::CopiarInformacoesTecnicas1Click()
{
    // Copies the wording currently in the memo together with the raw text kept by
    // translateMessage.
    QApplication::clipboard()->setText(technicalInformation(Memo1->toPlainText(), sMensagemTecnica));
}

void TF_Erro::Translate(QObject *Sender, const std::exception &E)
{
    // SilentAbort errors open no window and produce no text.
    if (dynamic_cast<const SilentAbort *>(&E))
        return;
    Translate(Sender, errorText(E));
}

void TF_Erro::Translate(QObject *, const QString &E)
{
    // A case-sensitive substring test anywhere in the text decides the accounting path.
    if (E.contains(QStringLiteral("CTB_ONLINE")))
        translateAccounting(E);
    else
        translateMessage(E);
}

db::Connection *TF_Erro::openConnection() const
{
    db::Connection *c = db::Connection::find(m_connectionName);
    // Returns null when the connection is unknown, closed, or reported broken by libpq's PQstatus,
    // so a connection the server dropped is not used.
    return c && c->isOpen() && PQstatus(c->handle()) == CONNECTION_OK ? c : nullptr;
}

QString TF_Erro::wordingInput(const QString &text)
{
    QStringList kept;
    // Lines are tested trimmed but kept as they are. Example: "ERRO: x\nDETAIL: y\n  HINT: z"
    // becomes "ERRO: x".
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString head = line.trimmed();
        if (head.startsWith(QStringLiteral("DETAIL:")) || head.startsWith(QStringLiteral("HINT:"))
            || head.startsWith(QStringLiteral("SQLSTATE:")) || head.startsWith(QStringLiteral("SERVIDOR:")))
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QString TF_Erro::userWording(const QString &text)
{
    // The server gives the user's wording; when it cannot (no open connection, a lost one, a
    // broken transaction), the raw text less its technical lines is shown at once rather than
    // losing the error. The error window never logs in: a login from inside the error handler
    // could block.
    db::Connection *c = openConnection();
    if (!c)
        return wordingInput(text);
    try {
        // The server's technical lines (its English detail) stay out of the wording; they
        // remain in the technical text.
        const db::Result r = c->exec(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"),
                                     {{QStringLiteral("1"), wordingInput(text)}});
        // An empty result, a null or empty MENSAGEM, or any exception falls through to the
        // stripped raw text.
        if (!r.isEmpty()) {
            const QVariant v = r.value(0, QStringLiteral("MENSAGEM"));
            if (!v.isNull() && !v.toString().isEmpty())
                return v.toString();
        }
    } catch (...) {
    }
    return wordingInput(text);
}

void TF_Erro::translateMessage(const QString &text)
{
    // Stored before wording, so the copy item holds the raw text of this error even if wording
    // fails.
    sMensagemTecnica = text;
    Memo1->setPlainText(userWording(text));
    // exec() is not entered a second time while the window is already showing.
    if (isVisible()) {
        // Already showing an error (an error raised while it is open): the new text replaces it.
        raise();
        return;
    }
    exec();
}

void TF_Erro::translateAccounting(const QString &text)
{
    QString failure;
    db::Connection *open = openConnection();
    if (!open) {
        // Without an open connection nothing can be listed or reset (and the error window
        // never logs in): the error is shown as it came.
        showError(text);
        return;
    }
    try {
        db::Connection &c = *open;
        c.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
        Created<TF_ProcessarContabilizacaoInconsistencia> window(nullptr, m_connectionName);
        window.openQuery();
        // The list window opens only when the query found inconsistencies.
        if (!window.Q_Inconsistencia.isEmpty())
            window.exec();
    } catch (const std::exception &e) {
        // Records the first failure. The catch-all below covers exceptions that are not
        // std::exception.
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("Erro inesperado.");
    }
    // The inconsistency state is reset and the list emptied however the steps above ended.
    try {
        // Fetched again because the first phase may have lost the connection; a lost one throws so
        // that the reset failure is reported.
        db::Connection *c = openConnection();
        if (!c)
            throw db::DbError(QStringLiteral("A conexão com o banco de dados foi perdida."),
                              QStringLiteral("08006"));
        db::Transaction t(*c);
        c->exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"));
        c->exec(QStringLiteral("DELETE FROM vorda_fis.inconsistencia_contabilizacao"));
        // The commit follows both statements, so a failure in either one skips the commit and goes
        // to the catch.
        t.commit();
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = errorText(e);
    }
    if (!failure.isEmpty())
        showError(text + QStringLiteral("\n\n") + failure);
}

} // namespace station
