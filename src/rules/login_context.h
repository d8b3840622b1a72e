#pragma once
// LoginContext: what the station reads of its login, and the few things it asks the login to
// do. The login window fills and implements it (login/login_context.cpp); the station holds
// it and never sees the login window itself. Widget-free: plain values (the release login
// takes the window it opens over as an opaque parent).
//
// The login stays alive while the station runs: the station's line and process lists are the
// login's lists, so choosing a line or a process in the station moves the login's.

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace station {

class LoginContext {
public:
    virtual ~LoginContext() = default;

    // --- the line -------------------------------------------------------------------------
    // The names in the login's line list, in its order, and the current line's row.
    virtual QStringList nomesLinhas() const = 0;
    virtual int linhaAtual() const = 0;
    // A column of the current line (null when the list is empty).
    virtual QVariant linha(const QString &column) const = 0;
    // The current line's company (the user's company when there is no line).
    virtual int empresaLinha() const = 0;
    // Moves the current line to a row (rows out of range are ignored) and the processes with it.
    virtual void selecionaLinha(int row) = 0;
    // Rebuilds the current line's process list (shown only for lines that have processes).
    virtual void ConfiguraProcessos() = 0;

    // --- the process ----------------------------------------------------------------------
    // A column of the current process (null when there is none).
    virtual QVariant processo(const QString &column) const = 0;
    // The ID_PROCESSO of the row the process list shows (null when it shows none).
    virtual QVariant idProcessoEscolhido() const = 0;
    // Moves the current process to a row and mirrors it in both process lists.
    virtual void selecionaProcesso(int row) = 0;

    // --- the origin letter, scale file, printer, place of production ------------------------
    // The current line's process-type letter ("D", "M", "T", "E", "I").
    virtual QString origem() const = 0;
    virtual void setOrigem(const QString &letra) = 0;
    // The scale file (configuration "arquivo_balanca"); empty when weights come from the port.
    virtual QString arquivoBalanca() const = 0;
    // The printer port the operator chose at the login (trimmed).
    virtual QString portaImpressora() const = 0;
    virtual bool usandoLocalProducao() const = 0;
    virtual int idLocalProducao() const = 0;

    // --- the rights rows ----------------------------------------------------------------------
    // TIPO_PERMISSAO_ESTORNO of the user's reversal-rights row; empty when there is none.
    virtual QString tipoPermissaoEstorno() const = 0;
    // A column of the user's reversal-rights row (FORMA_LEITURA, ...); null when there is none.
    virtual QVariant direitoEstorno(const QString &column) const = 0;
    // The user name typed at the login.
    virtual QString usuarioLogin() const = 0;

    // --- the release login ------------------------------------------------------------------
    // Asks, modally over `sobre`, for a user who releases a change ("Login para
    // Liberação"): whether one logged in, and who.
    struct Liberacao {
        bool conectou = false;
        QString usuario;
    };
    virtual Liberacao pedeLiberacao(QWidget *sobre) = 0;
    // Asks, modally over `sobre`, for a user and password (the password check window), the
    // user field filled with `usuario`: whether the password was right, and for which user.
    virtual Liberacao verificaSenha(QWidget *sobre, const QString &usuario) = 0;

protected:
    LoginContext() = default;
    LoginContext(const LoginContext &) = default;
    LoginContext &operator=(const LoginContext &) = default;
};

} // namespace station
