#include "forms/guard.h"

#include "core/abort.h"
#include "core/error.h"
#include "db/db_error.h"
#include "errors/error_window.h"
#include "forms/prompts.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace station {

QString errorText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::DbError *>(&e)) {
        QString text = d->message();
        if (!d->serverText().isEmpty())
            text += QStringLiteral("\nSERVIDOR: ") + d->serverText();
        if (!d->detail().isEmpty())
            text += QStringLiteral("\nDETAIL: ") + d->detail();
        if (!d->sqlState().isEmpty())
            text += QStringLiteral("\nSQLSTATE: ") + d->sqlState();
        return text;
    }
    if (const auto *s = dynamic_cast<const station::Error *>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

void reportError(QObject *sender, const QString &text)
{
    if (!isUiThread()) {
        // The error window lives on the UI thread: the report goes there, and this thread
        // waits until the operator has seen it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [sender, text] { reportError(sender, text); },
                                  Qt::BlockingQueuedConnection);
        return;
    }
    try {
        if (TF_Erro *window = TF_Erro::instance()) {
            window->Translate(sender, text);
            return;
        }
    } catch (...) {
        // The error window failed: fall through to the plain box so the error is not lost.
    }
    try {
        showError(text);
    } catch (...) {
    }
}

void reportError(QObject *sender, const std::exception &e)
{
    if (dynamic_cast<const SilentAbort *>(&e))
        return;
    reportError(sender, errorText(e));
}

bool guard(QObject *sender, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        reportError(sender, e);
        return false;
    } catch (...) {
        reportError(sender, QStringLiteral("Erro inesperado."));
        return false;
    }
}

} // namespace station
