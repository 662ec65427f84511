#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace pestrel {

// Installs Pestrel's translation, and Qt's own where the system has it, for the first of `uiLanguages` that either
// is English (the texts' own language) or has a Pestrel translation; the rest of the list is what the user would
// take next. Call once the application object exists and before any text is shown. Returns the name of the
// translation installed ("de", "fr_CA"), or nothing when Pestrel speaks English.
QString installTranslations(const QStringList& uiLanguages = QLocale::system().uiLanguages());

}  // namespace pestrel
