// Fuzz target: the ":name" scanner that turns the station's statements into PostgreSQL's $n
// form. Properties: no crash; every name maps to one $n, and each $1..$k of the names appears
// in the result; a text without a colon comes back unchanged.

#include "db/sql_params.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QString sql = in.utf8Rest();
    const db::ParsedSql p = db::parseNamedParams(sql);
    QStringList seen;
    for (const QString &name : p.names) {
        fuzz::check(!name.isEmpty(), "a parameter has a name");
        fuzz::check(!seen.contains(name), "a name maps to one $n");
        seen << name;
    }
    for (int i = 1; i <= p.names.size(); ++i)
        fuzz::check(p.text.contains(QLatin1Char('$') + QString::number(i)), "each $n is in the statement");
    if (!sql.contains(QLatin1Char(':')))
        fuzz::check(p.text == sql && p.names.isEmpty(), "a statement without a colon is unchanged");
    return 0;
}
