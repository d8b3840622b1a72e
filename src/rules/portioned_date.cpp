// The portioned-product code judged against the server's date (barcodes.h).

#include "rules/barcodes.h"

#include "db/connection.h"
#include "db/u_vorda.h"

namespace station {

PortionedReading decodePortioned(const QString &text)
{
    QDate today = QDate::currentDate();
    try {
        if (const db::Connection *c = db::Connection::find(kDataBase); c && c->isOpen())
            today = DataHoraServidor().date();
    } catch (const std::exception &) {
        // The server cannot tell: the computer's clock, which the login checked against it.
    }
    return decodePortioned(text, today);
}

} // namespace station
