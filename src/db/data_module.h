#pragma once
// The shared data module (one instance, DataModule_Library): the station's connection
// Database1 ("Data_Base"), the language dispatcher and the component translation hook.

#include "db/connection.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>

namespace station {

// The user-interface language: 1 Portuguese, 2 Spanish, 3 English.
class LanguageDispatcher {
public:
    static QStringList languageNames() { return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}; }
    int activeLanguage() const { return m_active; }
    // Values outside 1..3 fall back to 1.
    void setActiveLanguage(int language) { m_active = (language >= 1 && language <= 3) ? language : 1; }
    QString activeLanguageName() const { return languageNames().at(m_active - 1); }

private:
    int m_active = 1;
};

// Translation of component texts, read from "traducaodevexpress.ini" next to the host's
// executable: each INI section is a language, each key a text and its value the translation.
class ComponentTranslator {
public:
    // Loads the file and activates the language of index `languageIndex` (0-based section).
    bool load(const QString &file, int languageIndex);
    bool isActive() const { return m_active; }
    QString languageName() const { return m_language; }
    QString translate(const QString &text) const { return m_active ? m_texts.value(text, text) : text; }

private:
    bool m_active = false;
    QString m_language;
    QHash<QString, QString> m_texts;
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    static TDataModule_Library *instance();

    db::Connection &Database1() { return *m_database; }
    LanguageDispatcher &siLangDispatcher_Main() { return m_language; }
    ComponentTranslator &cxLocalizer() { return m_localizer; }

    // Binds the company to the session (server routine).
    void SetEmpresa(double empresa);

    // The stored parameters of a direct login.
    static QStringList storedParameters();
    // Folder where the translation file is looked for (the host's executable folder).
    static QString translationFolder();

private:
    void DataModuleCreate();
    void Database1AfterConnect(db::Connection &connection);

    std::unique_ptr<db::Connection> m_database;
    LanguageDispatcher m_language;
    ComponentTranslator m_localizer;
};

} // namespace station
