// station-host: a small host program that does what the ERP does with the station library.
// It opens its own database session, writes its session parameter rows, loads the library
// with dlopen and calls its three exports in order.

#include "host/saida_producao.h"
#include "scripted_operator.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

void usage()
{
    std::puts(
        "usage: station-host [options]\n"
        "  --conninfo TEXT      libpq connection string (default: the PG* environment)\n"
        "  --library PATH       the station library (default: the one built with this host)\n"
        "  --company N          company of the session (DEFAULT COMPANY, default 1)\n"
        "  --language N         1 Portuguese, 2 Spanish, 3 English (default 1)\n"
        "  --role NAME          role the host session uses (default vorda_user)\n"
        "  --modeless           open the login without waiting (the host runs the event loop)\n"
        "  --script DIR         scripted operator: screenshots of every window into DIR,\n"
        "                       then the scripted session (for machines without a display)\n"
        "Passwords are never taken on the command line: use PGPASSFILE or PGPASSWORD.");
}

// Parameters are sent as text with their types left to the server. The result is always freed, and
// both command and rows statuses count as success.
bool exec(PGconn *c, const char *sql, const std::vector<std::string> &params = {})
{
    std::vector<const char *> values;
    for (const auto &p : params)
        values.push_back(p.c_str());
    PGresult *r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "station-host: %s", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // One line at a time: the demo's log shows the session's steps even when it is cut short.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The library default is fixed when the host is built. Company and language are kept as
    // strings because they go straight into SQL parameters and session rows.
    std::string conninfo, library = STATION_DEFAULT_LIBRARY, company = "1", language = "1", role = "vorda_user";
    std::string scriptDir;
    bool modal = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value. When the value is missing, it prints
        // usage and exits with code 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // --help prints usage and exits 0; any other unknown argument prints usage and returns 2.
        if (a == "--conninfo") conninfo = next();
        else if (a == "--library") library = next();
        else if (a == "--company") company = next();
        else if (a == "--language") language = next();
        else if (a == "--role") role = next();
        else if (a == "--modeless") modal = false;
        else if (a == "--script") scriptDir = next();
        else if (a == "--help" || a == "-h") { usage(); return 0; }
        else { usage(); return 2; }
    }
    // STATION_LIBRARY wins even over --library.
    if (const char *env = std::getenv("STATION_LIBRARY"))
        library = env;

    // 1. The host's own database session, as the ERP has it: its role, settings and company.
    PGconn *conn = PQconnectdb(conninfo.c_str());
    // With an empty conninfo, libpq takes every setting from the PG* environment.
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "station-host: cannot connect: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    // set_config with false sets the role for the whole session, not just one transaction. An
    // empty --role skips the step. The role is set before the NLS and company calls, so those run
    // as it.
    if (!role.empty() && !exec(conn, "select set_config('role', $1, false)", {role}))
        return 1;
    if (!exec(conn, "select vorda.set_nls_parameters()") || !exec(conn, "select pkg_vorda.set_empresa($1::integer)", {company}))
        return 1;

    // 2. The session parameter rows the library reads at DBSync.
    const char *user = PQuser(conn);
    // PQhost and PQuser can return null; null becomes an empty string, since std::string must not
    // be built from null.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"*BDE*SERVER NAME", PQhost(conn) ? PQhost(conn) : ""},
        {"*BDE*USER NAME", user ? user : ""},
        {"*BDE*DEFAULT COMPANY", company},
        {"*BDE*LANGUAGE", language},
    };
    // n_value numbers the rows 1 to 4 in the order they are listed.
    int order = 1;
    for (const auto &[name, value] : rows)
        if (!exec(conn, "insert into vorda.vorda_session (name, c_value, n_value) values ($1, $2, $3)",
                  {name, value, std::to_string(order++)}))
            return 1;

    // 3. Load the library and call its exports in order.
    void *lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every symbol at load time, so a library with an unresolved dependency
    // fails here rather than at a later call.
    if (!lib) {
        std::fprintf(stderr, "station-host: %s\n", dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    auto login = reinterpret_cast<Ex_F_ImpressaoEtiquetasLoginFn>(dlsym(lib, "Ex_F_ImpressaoEtiquetasLogin"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    // All three exports must be present before any of them is called.
    if (!dbSync || !login || !libExit) {
        std::fprintf(stderr, "station-host: the library lacks an export\n");
        return 1;
    }
    int rc = 0;
    try {
        // The library gets the host's own session, whose role, company and session rows were set
        // above.
        dbSync(nullptr, conn, nullptr);
        std::unique_ptr<ScriptedOperator> op;
        if (!scriptDir.empty())
            op = std::make_unique<ScriptedOperator>(QString::fromStdString(scriptDir));
        login(nullptr, modal);
        // In modeless mode login returns at once, and the host runs the event loop until the
        // application quits.
        if (!modal)
            QApplication::exec();
        if (op) {
            // The exit code reports the scripted operator's failure only when --script was given;
            // otherwise it stays 0 unless an exception is caught.
            rc = op->failed() ? 1 : 0;
            std::printf("station-host: %d screenshots in %s\n", op->screenshots(), scriptDir.c_str());
        }
        // The operator is destroyed before LibExit and dlclose, while the library is still loaded.
        op.reset();
        libExit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "station-host: %s\n", e.what());
        rc = 1;
    }
    // The library is unloaded before the connection it was given is closed.
    dlclose(lib);
    PQfinish(conn);
    return rc;
}
