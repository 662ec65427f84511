#include "language/translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace pestrel {

namespace {

// The names a translation of `language` ("de-AT") may have, most specific first: "de_AT", "de".
QStringList candidateNames(const QString& language) {
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList names;
    while (!name.isEmpty()) {
        names << name;
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        name = cut > 0 ? name.left(cut) : QString();
    }
    return names;
}

// Installs `translator` from the first of `names` found as `<folder>/<prefix><name>.qm`; the application owns it.
bool installFirst(const QStringList& names, const QString& prefix, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& name : names) {
        if (translator->load(prefix + name, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

}  // namespace

QString installTranslations(const QStringList& uiLanguages) {
    // The singular forms of English texts that count ("1 focus window"), under every language: the one installed
    // next is asked first, and English itself has no other file.
    installFirst({QStringLiteral("en")}, QStringLiteral("pestrel_"), QStringLiteral(":/i18n"));
    for (const QString& language : uiLanguages) {
        // The texts are written in English: a user who puts English first gets them as they are.
        if (QLocale(language).language() == QLocale::English) return {};
        const QStringList names = candidateNames(language);
        for (const QString& name : names) {
            if (!QFile::exists(QStringLiteral(":/i18n/pestrel_%1.qm").arg(name))) continue;
            installFirst({name}, QStringLiteral("pestrel_"), QStringLiteral(":/i18n"));
            // Qt's own texts (standard dialogs, context menus of text fields) in the same language, when installed.
            installFirst(names, QStringLiteral("qtbase_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return name;
        }
    }
    return {};
}

}  // namespace pestrel
