#include "host/library.h"

#include "core/text.h"
#include "db/data_module.h"
#include "db/u_vorda.h"
#include "forms/form_hooks.h"
#include "forms/prompts.h"
#include "host/saida_producao.h"
#include "labels/label_job.h"
#include "errors/error_window.h"
#include "forms/search_dialog.h"
#include "forms/search_report_window.h"
#include "forms/search_window.h"
#include "forms/search_window2.h"
#include "login/login_window.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QVector>
#include <memory>

namespace station {

namespace {

struct State {
    bool started = false;
    std::unique_ptr<QApplication> ownApplication;  // when the host has none
    // The singletons, in creation order.
    QPointer<QWidget> pesquisaGlobal;
    QPointer<QWidget> pesquisaGlobal2;
    QPointer<QWidget> pesquisaGlobal5;
    QPointer<QWidget> pesquisaGlobal5Report;
    QPointer<QWidget> erro;
    TDataModule_Library *dataModule = nullptr;
    // The login window while it exists (the latest opened), and every login window opened
    // without waiting that still exists: LibExit releases them all.
    QPointer<TF_ImpressaoEtiquetasLogin> login;
    QVector<QPointer<TF_ImpressaoEtiquetasLogin>> modelessLogins;
    std::function<QDateTime()> clock;
};

State &state()
{
    static State s;
    return s;
}

int g_argc = 1;
char g_appName[] = "saida_producao";
char *g_argv[] = {g_appName, nullptr};

template <typename T>
void destroy(QPointer<T> &p)
{
    delete p.data();
    p.clear();
}

} // namespace

bool Library::isStarted()
{
    return state().started;
}

void Library::ensureStarted()
{
    State &s = state();
    if (s.started)
        return;
    // 1. The user-interface application object: the host's, or our own.
    if (!QApplication::instance())
        s.ownApplication = std::make_unique<QApplication>(g_argc, g_argv);
    // 2. The singletons, in their order.
    s.pesquisaGlobal = new TF_PesquisaGlobal(nullptr);
    s.pesquisaGlobal2 = new TF_PesquisaGlobal2(nullptr);
    s.pesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr);
    s.pesquisaGlobal5Report = new TF_PesquisaGlobal5Report(nullptr);
    s.erro = new TF_Erro(nullptr);
    s.dataModule = new TDataModule_Library(nullptr);
    // 3. Dates as "dd/mm/yyyy", numbers with "." as decimal separator.
    txt::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.started = true;
}

void Library::DBSync(PGconn *handle)
{
    // 1. The application object and its windows exist.
    ensureStarted();
    State &s = state();
    // 2. Unhandled errors go to the error window: the handler guard of every window command
    //    reports to TF_Erro::instance(), the singleton created by the start step.
    // 3. Close every query open on the shared connection, then the connection.
    db::Connection &database = s.dataModule->Database1();
    database.closeQueries();
    database.close();
    // 4. Adopt the host's handle.
    database.adopt(handle);
    // 5. The host's connection parameters (consumed from the session table).
    const QString lines = LeParametrosSessao(database.name());
    // 6. Replace the parameter list and adopt the handle again.
    database.releaseHandle();
    database.setParams(lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database.adopt(handle);
    // 7. The language: 1 Portuguese, 2 Spanish, 3 English (1 when missing or not an integer).
    qint64 language = 1;
    if (!txt::tryStrToInt(database.param(QStringLiteral("LANGUAGE")), language))
        language = 1;
    s.dataModule->siLangDispatcher_Main().setActiveLanguage(int(language));
}

void Library::setLocalClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

QDateTime Library::localNow()
{
    return state().clock ? state().clock() : QDateTime::currentDateTime();
}

bool Library::clocksAgree(const QDateTime &server, const QDateTime &local)
{
    // Compared in whole milliseconds: exactly three hours either way still agrees.
    constexpr qint64 tolerance = 3LL * 60 * 60 * 1000;
    const qint64 difference = server.toMSecsSinceEpoch() - local.toMSecsSinceEpoch();
    return difference <= tolerance && difference >= -tolerance;
}

void Library::ExLogin(bool modal)
{
    ensureStarted();
    State &s = state();
    // 1. The login window, owned by the application.
    TF_ImpressaoEtiquetasLogin *login = createForm<TF_ImpressaoEtiquetasLogin>(nullptr);
    s.login = login;
    try {
        // 2. The two clocks (a connection that was never synchronised logs in by itself).
        s.dataModule->Database1().ensureOpen();
        const QDateTime server = DataHoraServidor();
        const QDateTime local = localNow();
        if (!modal) {
            // 4. Shown without waiting; no clock comparison. The window stays until LibExit
            //    (a later call opens another one beside it).
            s.modelessLogins.removeAll(nullptr);
            s.modelessLogins.append(login);
            login->show();
            return;
        }
        // 3. Modal: the clock check, then the login until it closes.
        if (!clocksAgree(server, local))
            showWarning(kClockWarning);
        else
            login->exec();
    } catch (...) {
        delete login;
        throw;
    }
    delete login;
}

QWidget *Library::loginWindow()
{
    return state().login.data();
}

void Library::LibExit()
{
    State &s = state();
    if (!s.started)
        return;
    // Every label job ends first: the ones still waiting for the lock are cancelled, the
    // running one finishes its label; then the connection jobs keep between runs closes.
    labels::TGeraEtiquetaTesteira::encerraJobs();
    labels::TGeraEtiquetaTesteira::liberaConexao();
    destroy(s.login);
    for (QPointer<TF_ImpressaoEtiquetasLogin> &login : s.modelessLogins)
        destroy(login);
    s.modelessLogins.clear();
    destroy(s.pesquisaGlobal);
    destroy(s.pesquisaGlobal2);
    destroy(s.pesquisaGlobal5);
    destroy(s.pesquisaGlobal5Report);
    destroy(s.erro);
    delete s.dataModule;  // closes what is still open on the connection
    s.dataModule = nullptr;
    s.started = false;
    s.ownApplication.reset();
}

} // namespace station

// --- the exports ----------------------------------------------------------------------------

extern "C" {

SAIDA_PRODUCAO_EXPORT void DBSync(void *, PGconn *conn, void *)
{
    station::Library::DBSync(conn);
}

SAIDA_PRODUCAO_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void *, bool Modal)
{
    station::Library::ExLogin(Modal);
}

SAIDA_PRODUCAO_EXPORT void LibExit(void)
{
    station::Library::LibExit();
}

} // extern "C"
