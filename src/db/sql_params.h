#pragma once
// Converts statements written with :name parameters into PostgreSQL's $n placeholders.
// The scanner skips string literals ('..', E'..', $tag$..$tag$), quoted identifiers, line and
// block comments and the :: cast operator. Names are letters, digits and '_' (a name may be
// all digits, as in ":1") and match case-insensitively; a name used twice maps to one $n.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql {
    QString text;          // the statement with $1, $2, ...
    QStringList names;     // parameter names in $n order, upper case
};

ParsedSql parseNamedParams(const QString &sql);

} // namespace db
