/*
 * saida_producao.h - the interface of the production-output labelling station library
 * (libsaida_producao.so) for host programs.
 *
 * Calling order:
 *   1. dlopen("libsaida_producao.so")
 *   2. DBSync(NULL, conn, NULL)            conn: the host's open libpq connection; the
 *                                          library adopts it and never closes it. Before the
 *                                          call the host writes its session parameter rows
 *                                          ("*BDE*NAME", c_value, n_value) into
 *                                          vorda.vorda_session, among them "*BDE*LANGUAGE"
 *                                          (1 Portuguese, 2 Spanish, 3 English) and
 *                                          "*BDE*DEFAULT COMPANY". The role, the session
 *                                          settings and the company of the session are the
 *                                          host's.
 *   3. Ex_F_ImpressaoEtiquetasLogin(NULL, Modal)
 *                                          opens the station login. Modal true: returns when
 *                                          the login (and the station it opened) has closed.
 *                                          Modal false: returns at once; the host runs the Qt
 *                                          event loop. May be called again after a login closed.
 *   4. LibExit()                           releases the library; no export may be called after.
 *   5. dlclose
 *
 * All three must be called on the host's user-interface (main) thread. The library uses the
 * host's QApplication when there is one and creates its own otherwise, at the first call.
 *
 * Errors: a failure inside an export reaches the host as a C++ exception derived from
 * std::exception (what() carries the message), although the functions have C linkage.
 * Hosts written in C++ must call them inside try/catch (const std::exception &).
 */
#ifndef SAIDA_PRODUCAO_H
#define SAIDA_PRODUCAO_H

#include <libpq-fe.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SAIDA_PRODUCAO_EXPORT __attribute__((visibility("default")))
#else
#define SAIDA_PRODUCAO_EXPORT
#endif

/* Adopts the host's connection, its session parameters and its language. Only `conn` is used. */
SAIDA_PRODUCAO_EXPORT void DBSync(void *reserved1, PGconn *conn, void *reserved2);
/* Opens the station login window. The first argument is ignored. */
SAIDA_PRODUCAO_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void *reserved, bool Modal);
/* Destroys the library-wide windows and the data module. */
SAIDA_PRODUCAO_EXPORT void LibExit(void);

typedef void (*DBSyncFn)(void *, PGconn *, void *);
typedef void (*Ex_F_ImpressaoEtiquetasLoginFn)(void *, bool);
typedef void (*LibExitFn)(void);

#ifdef __cplusplus
}
#endif

#endif
