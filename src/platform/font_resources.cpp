#include "platform/font_resources.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <map>

#include "platform/qt_text.h"

namespace {

struct FontFileRecord {
    int qtId = -1;  // Qt's registration, held while the file is registered
    int registrations = 0;
};

// What a file held when it was last registered: the same content keeps what
// was read of it, other content is read afresh.
struct FileContent {
    qsizetype size = -1;
    size_t digest = 0;
    unsigned instance = 0;
};

struct Registry {
    std::map<std::string, FontFileRecord> files;
    std::map<std::string, std::vector<std::string>> families;  // per file, read once
    std::map<std::string, FileContent> contents;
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
// neither listed nor matched by name.
void DropFile(Registry& reg, std::map<std::string, FontFileRecord>::iterator it) {
    if (it->second.qtId >= 0) QFontDatabase::removeApplicationFont(it->second.qtId);
    reg.files.erase(it);
}

// Notes what the file holds now; when that is not what it held before (the
// file was replaced), what was read of it is forgotten.
void NoteContent(Registry& reg, const std::string& path) {
    QFile file(PathToQString(path));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    FileContent now{bytes.size(), qHash(bytes), 0};
    FileContent& known = reg.contents[path];
    if (known.instance != 0 && known.size == now.size && known.digest == now.digest) return;
    now.instance = ++reg.instances;
    known = now;
    reg.families.erase(path);
}

}  // namespace

bool RegisterFontFile(const std::string& path) {
    if (path.empty() || !QFileInfo(PathToQString(path)).isFile()) return false;
    auto& reg = Reg();
    auto it = reg.files.try_emplace(path).first;
    FontFileRecord& rec = it->second;
    if (rec.qtId < 0) {
        NoteContent(reg, path);
        rec.qtId = QFontDatabase::addApplicationFont(PathToQString(path));
    }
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
    auto it = reg.contents.find(path);
    return it == reg.contents.end() ? 0 : it->second.instance;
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
    reg.contents.erase(path);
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
