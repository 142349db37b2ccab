/*
 * Turns Qt's family list into plain names: LetteringFamilies leaves out private families, then
 * PlainFamilyNames strips, filters and sorts the rest.
 */
#include "platform/font_list.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

QStringList PlainFamilyNames(const QStringList& families) {
    // Names that stand for whatever face the desktop prefers, not for a face.
    static const QSet<QString> generic = {
        QStringLiteral("sans serif"), QStringLiteral("sans-serif"), QStringLiteral("sans"),
        QStringLiteral("serif"),      QStringLiteral("monospace"),  QStringLiteral("mono"),
        QStringLiteral("cursive"),    QStringLiteral("fantasy"),    QStringLiteral("system-ui"),
        QStringLiteral("emoji"),      QStringLiteral("math")};
    // Matches one bracketed tag at the end only, with the blanks around it; brackets inside a name
    // stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    QStringList names;
    QSet<QString> seen;
    for (QString family : families) {
        family.remove(foundry);
        family = family.trimmed();
        // Tested after stripping, so "Sans [urw]" counts as generic too. Generic names match in
        // any case, duplicates only in the same case: "Arial" and "ARIAL" would both stay.
        if (family.isEmpty() || generic.contains(family.toLower()) || seen.contains(family)) continue;
        seen.insert(family);
        names << family;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList LetteringFamilies() {
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(f)) families << f;
    return PlainFamilyNames(families);
}
