/*
 * Sets up the shared data module: one connection opened with fixed login parameters, a hook run
 * after each connect, and a component translator loaded from an INI file during construction. The
 * constructor registers the object as the process-wide instance returned by instance(). The
 * destructor closes the connection and clears that registration only if it still points to this
 * object. The translator keeps one INI section, chosen by its position in the file.
 */
#include "db/data_module.h"

#include "core/settings.h"
#include "core/text.h"
#include "db/u_vorda.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>

namespace station {

namespace {
// Null until a module is constructed; each later construction replaces it.
TDataModule_Library *g_instance = nullptr;
}

bool ComponentTranslator::load(const QString &file, int languageIndex)
{
    // Sections are languages in the order the file lists them; "text=translation" lines.
    m_active = false;
    m_texts.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Starts at -1 so the first "[...]" header becomes section 0; with languageIndex 1, only lines
    // under the second header are kept.
    int section = -1;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            ++section;
            if (section == languageIndex)
                m_language = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without '=' and lines with an empty key; a repeated key overwrites,
        // so the last one wins.
        if (section == languageIndex && eq > 0)
            m_texts.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    // A file with fewer than languageIndex + 1 sections fails and leaves the translator inactive.
    if (section < languageIndex)
        return false;
    m_active = true;
    return true;
}

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent), m_database(std::make_unique<db::Connection>(kDataBase))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    m_database->setParams(storedParameters());
    // The hook captures this; the connection is owned by the module, so it never runs after the
    // module is destroyed.
    m_database->afterConnect = [this](db::Connection &c) { Database1AfterConnect(c); };
    g_instance = this;
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Queries still open on the connection are closed with it.
    m_database->close();
    // The check keeps a newer module's registration when an older one is destroyed.
    if (g_instance == this)
        g_instance = nullptr;
}

TDataModule_Library *TDataModule_Library::instance()
{
    return g_instance;
}

QStringList TDataModule_Library::storedParameters()
{
    return {
        QStringLiteral("NET PROTOCOL=TNS"), QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"), QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"), QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"), QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"), QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="), QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"), QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"), QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::translationFolder()
{
    const QString configured = Settings::value(QStringLiteral("paths/data"));
    if (!configured.isEmpty())
        return configured;
    // Without a QCoreApplication the folder is empty, so the translation file is looked for at
    // "/traducaodevexpress.ini".
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void TDataModule_Library::DataModuleCreate()
{
    const QString file = translationFolder() + QStringLiteral("/traducaodevexpress.ini");
    if (QFileInfo::exists(file))
        m_localizer.load(file, 1);
}

void TDataModule_Library::Database1AfterConnect(db::Connection &c)
{
    // 1. The application role (PostgreSQL enables a role by membership; no password needed).
    const QString role = Settings::value(QStringLiteral("database/role"), QStringLiteral("vorda_user"));
    if (!role.isEmpty())
        c.setRole(role);
    // 2. National-language settings.
    c.exec(QStringLiteral("SELECT vorda.set_nls_parameters()"));
    // 3. The company of the session.
    const QString text = c.param(QStringLiteral("DEFAULT COMPANY"));
    double empresa = 1;
    // A missing or non-numeric DEFAULT COMPANY falls back to company 1.
    if (!txt::tryStrToFloat(text, empresa))
        empresa = 1;
    c.setCompany(empresa);
}

void TDataModule_Library::SetEmpresa(double empresa)
{
    m_database->setCompany(empresa);
}

} // namespace station
