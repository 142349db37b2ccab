#pragma once
// The lettering faces the font list offers: each family once, by its plain
// name, sorted.
#include <QStringList>

// The installed and privately registered families without foundry tags
// ("Nimbus Sans [UKWN]" and "Nimbus Sans [urw]" are one "Nimbus Sans"),
// without the desktop's generic aliases ("Sans Serif", "Serif", "Monospace")
// and without private system families, sorted without regard to case.
QStringList LetteringFamilies();

// The pure rule behind it, for any list of family names.
QStringList PlainFamilyNames(const QStringList& families);
