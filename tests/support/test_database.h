#pragma once
// A fresh database for one test, cloned from the template that the "db" fixture loaded
// from sql/. Dropped again when the object is destroyed.

#include <QString>

namespace testsupport {

class TestDatabase {
public:
    // Creates the database; throws std::runtime_error when the cluster is not reachable.
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }
    // conninfo of the administrator on this database.
    QString conninfo() const;
    // conninfo of a login role on this database.
    QString conninfoAs(const QString &role, const QString &password) const;
    // Runs SQL as administrator on this database (a psql-free helper; throws on error).
    void exec(const QString &sql) const;
    // Creates (once per cluster) a login role, member of vorda_user, with this password.
    void ensureLoginRole(const QString &role, const QString &password) const;

    // Socket folder and port of the cluster.
    static QString host();
    static QString port();
    static QString adminPassword();
    // conninfo of the administrator on any database of the cluster.
    static QString adminConninfo(const QString &database);

private:
    QString m_name;
};

} // namespace testsupport
