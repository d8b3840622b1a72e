#pragma once
// TF_Erro: the error window ("Mensagem") and the handler of every error that a command does
// not handle itself (Translate, reached through station::guard). It shows the user's wording
// of the error (pkg_erro.mensagem_erro on the server) and keeps the raw text, which the
// pop-up item "Copiar informações técnicas" copies with the shown text to the clipboard.
// The wording comes only over a connection that is already open: the error window never logs
// in, and shows the raw text (less its technical lines) when the database cannot word it.
// Errors of the online accounting (text containing "CTB_ONLINE") are shown as the list of
// accounting inconsistencies (TF_ProcessarContabilizacaoInconsistencia) instead.

#include <QDialog>
#include <exception>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace db {
class Connection;
}

namespace station {

class KeyPreview;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr,
                     const QString &connectionName = QStringLiteral("Data_Base"));
    ~TF_Erro() override;

    // The library's error window: the first one created, until it is destroyed. Without one,
    // the handler guard reports errors in a plain error box. UI thread only.
    static TF_Erro *instance();

    // The handler of unhandled errors; `E` is the error text.
    void Translate(QObject *Sender, const QString &E);
    void Translate(QObject *Sender, const std::exception &E);

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;   // "&OK"
    QMenu *PopupMenu1 = nullptr;
    QAction *CopiarInformacoesTecnicas1 = nullptr;
    QAction *Fechar1 = nullptr;            // Enter

    // The raw text of the last error shown.
    QString sMensagemTecnica;

    void SpeedButton1Click();
    void CopiarInformacoesTecnicas1Click();
    void Fechar1Click();

    // The clipboard text of "Copiar informações técnicas".
    static QString technicalInformation(const QString &shown, const QString &technical);
    // The error text as it is sent for wording: without the server's technical lines
    // ("DETAIL:", "HINT:", "SQLSTATE:", and "SERVIDOR:", the server's own text where the
    // database layer worded the error), which stay in the technical text.
    static QString wordingInput(const QString &text);

private:
    void translateMessage(const QString &text);
    void translateAccounting(const QString &text);
    QString userWording(const QString &text);
    // The connection to word errors on when it is open and alive; never opens one.
    db::Connection *openConnection() const;

    QString m_connectionName;
    KeyPreview *m_keyPreview = nullptr;
};

} // namespace station
