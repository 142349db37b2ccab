/*
 * Checks that tagged, repeated and alias font names are reduced to a clean sorted list, first on a
 * fixed input and then on the families of the machine running the test.
 */
#include "platform/font_list.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(FontList, PlainFamilyNamesOnceSortedWithoutAliases) {
    // The three tagged spellings and the plain "Nimbus Sans" collapse into one entry, the two
    // tagged Narrow ones into another, and the empty name is dropped: 14 names in, 6 out.
    const QStringList given = {"Nimbus Sans [UKWN]", "Nimbus Sans [URW ]", "Nimbus Sans [urw]", "Sans Serif",
                               "Serif",  "Monospace", "z003", "C059", "DejaVu Sans", "Nimbus Sans",
                               "Liberation Sans", "Nimbus Sans Narrow [urw]", "Nimbus Sans Narrow [UKWN]", ""};
    const QStringList expected = {"C059",        "DejaVu Sans", "Liberation Sans", "Nimbus Sans",
                                  "Nimbus Sans Narrow", "z003"};
    EXPECT_EQ(PlainFamilyNames(given), expected);
}

TEST(FontList, TheInstalledFamiliesHoldNoTagsDuplicatesOrAliases) {
    const QStringList families = LetteringFamilies();
    ASSERT_FALSE(families.isEmpty());
    QSet<QString> seen;
    for (const QString& f : families) {
        EXPECT_FALSE(f.contains('[')) << f.toStdString();
        EXPECT_FALSE(seen.contains(f)) << f.toStdString();
        seen.insert(f);
    }
    for (const char* alias : {"Sans Serif", "Serif", "Monospace"}) EXPECT_FALSE(seen.contains(alias)) << alias;
    QStringList sorted = families;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(families, sorted);
}
