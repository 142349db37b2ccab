#include "platform/font_resources.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <map>

#include "platform/qt_text.h"

namespace {

struct FontFileRecord {
    int qtId = -1;  // Qt's registration, held while the file is registered
    int registrations = 0;
    unsigned instance = 0;  // which time the file has been read since the process started
};

struct Registry {
    std::map<std::string, FontFileRecord> files;
    std::map<std::string, std::vector<std::string>> families;  // per file, read once
    unsigned generation = 1;
    unsigned instances = 0;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

}  // namespace

std::vector<std::string> FontFileFamilies(const std::string& path) {
    auto& reg = Reg();
    auto it = reg.families.find(path);
    if (it != reg.families.end()) return it->second;
    std::vector<std::string> names;
    QRawFont raw(PathToQString(path), 12);
    if (raw.isValid() && !raw.familyName().isEmpty()) names.push_back(FromQString(raw.familyName()));
    reg.families[path] = names;
    return names;
}

namespace {

// Drops Qt's registration of a file nobody holds any more, so that its face is
// neither listed nor matched by name, and the file is read afresh next time.
void DropFile(Registry& reg, std::map<std::string, FontFileRecord>::iterator it) {
    if (it->second.qtId >= 0) QFontDatabase::removeApplicationFont(it->second.qtId);
    reg.families.erase(it->first);  // the file may be replaced by another one of that name
    reg.files.erase(it);
}

}  // namespace

bool RegisterFontFile(const std::string& path) {
    if (path.empty() || !QFileInfo(PathToQString(path)).isFile()) return false;
    auto& reg = Reg();
    auto it = reg.files.try_emplace(path).first;
    FontFileRecord& rec = it->second;
    if (rec.instance == 0) rec.instance = ++reg.instances;
    if (rec.qtId < 0) rec.qtId = QFontDatabase::addApplicationFont(PathToQString(path));
    if (rec.qtId < 0 || FontFileFamilies(path).empty()) {
        // Not a font: nothing of it stays registered.
        if (rec.registrations == 0) DropFile(reg, it);
        return false;
    }
    rec.registrations++;
    reg.generation++;
    return true;
}

bool UnregisterFontFile(const std::string& path) {
    auto& reg = Reg();
    auto it = reg.files.find(path);
    if (it == reg.files.end() || it->second.registrations == 0) return false;
    if (--it->second.registrations == 0) DropFile(reg, it);
    reg.generation++;
    return true;
}

unsigned FontFileInstance(const std::string& path) {
    auto& reg = Reg();
    auto it = reg.files.find(path);
    return it == reg.files.end() ? 0 : it->second.instance;
}

int FontFileRegistrations(const std::string& path) {
    auto& reg = Reg();
    auto it = reg.files.find(path);
    return it == reg.files.end() ? 0 : it->second.registrations;
}

std::vector<std::string> PrivateFontFilesOf(const std::string& familyName) {
    std::vector<std::string> found;
    const QString wanted = ToQString(familyName).trimmed();
    for (const auto& [path, rec] : Reg().files) {
        if (rec.registrations < 1) continue;
        for (const std::string& family : FontFileFamilies(path)) {
            if (ToQString(family).compare(wanted, Qt::CaseInsensitive) == 0) {
                found.push_back(path);
                break;
            }
        }
    }
    return found;
}

bool ForgetFontFile(const std::string& path) {
    auto& reg = Reg();
    auto it = reg.files.find(path);
    if (it != reg.files.end()) {
        if (it->second.registrations > 0) return false;
        DropFile(reg, it);
    }
    // The file may be replaced by another one of the same name later.
    reg.families.erase(path);
    reg.generation++;
    return true;
}

std::vector<std::string> ScreenFontNames() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(FromQString(family));
    return names;
}

unsigned PrivateFontGeneration() { return Reg().generation; }

void ReleaseAllFontFiles() {
    auto& reg = Reg();
    for (auto& [path, rec] : reg.files) {
        if (rec.qtId >= 0) QFontDatabase::removeApplicationFont(rec.qtId);
    }
    reg.files.clear();
    reg.generation++;
}
