// Desktop stand-ins: folders through QStandardPaths and a private temporary
// folder, WAV playback over ALSA, and the file dialogs over QFileDialog.
#include "platform/desktop_platform.h"

#include "platform/qt_text.h"
#include "platform/ansi_text.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string DocumentsFolderPath() {
    return PathFromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

std::string UserDataFolderPath() {
    return PathFromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

namespace {
// True when nativePath is a private folder of ours: one made here (its rights
// then set to 0700 whatever the umask), or one left by an earlier run that is a
// real folder, owned by us, with mode 0700. A folder with looser rights is not
// trusted: someone else may have put things into it.
bool MakePrivate(const std::string& nativePath) {
    if (::mkdir(nativePath.c_str(), 0700) == 0) return ::chmod(nativePath.c_str(), 0700) == 0;
    if (errno != EEXIST) return false;
    return IsPrivateFolder(nativePath);
}

// How many names the private folder may take in the temporary folder before
// the start gives up: enough for a few squatters, few enough to stay cheap.
constexpr int PrivateFolderNames = 10;
}  // namespace

std::string TemporaryBaseFolder() {
    struct stat root {};
    const bool haveRoot = ::stat("/", &root) == 0;
    // An absolute folder we may write into, and never the root folder (a
    // TMPDIR of "/" or of a folder that is gone must not put our folders there).
    auto usable = [&](std::string path) -> std::string {
        if (path.empty() || path[0] != '/') return {};
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        if (haveRoot && st.st_dev == root.st_dev && st.st_ino == root.st_ino) return {};
        if (::access(path.c_str(), W_OK | X_OK) != 0) return {};
        return path;
    };
    if (const char* tmpdir = std::getenv("TMPDIR")) {
        if (std::string path = usable(tmpdir); !path.empty()) return path;
    }
    return usable("/tmp");  // as the C library falls back
}

std::string PrivateTempFolder() {
    // The session's runtime folder is the user's own by definition; it is
    // taken only when it is what it claims to be.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        std::string path = runtime;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (IsPrivateFolder(path)) return path;
    }
    const std::string base = TemporaryBaseFolder();
    if (base.empty()) return {};
    // The names are tried in a fixed order, so every call of this run and of
    // the next start comes to the same folder while a squatter holds the first.
    const std::string named = base + "/orvantelle-" + std::to_string(::getuid());
    for (int k = 0; k < PrivateFolderNames; ++k) {
        const std::string path = k == 0 ? named : named + "." + std::to_string(k);
        if (MakePrivate(path)) return path;
    }
    return {};
}

// ---- sounds ----------------------------------------------------------------

double WaveData::Seconds() const {
    const int frameBytes = Channels * (BitsPerSample / 8);
    if (frameBytes <= 0 || SampleRate <= 0) return 0;
    return static_cast<double>(Samples.size() / frameBytes) / SampleRate;
}

namespace {
uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
}  // namespace

bool ParseWave(const std::string& bytes, WaveData& wave) {
    wave = {};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string id = bytes.substr(pos, 4);
        const uint32_t len = Le32(bytes, pos + 4);
        pos += 8;
        if (len > bytes.size() - pos) return false;  // chunk runs past the end of the file
        if (id == "fmt ") {
            if (len < 16) return false;
            if (Le16(bytes, pos) != 1) return false;  // PCM only
            wave.Channels = Le16(bytes, pos + 2);
            wave.SampleRate = static_cast<int>(Le32(bytes, pos + 4));
            wave.BitsPerSample = Le16(bytes, pos + 14);
            haveFormat = true;
        } else if (id == "data") {
            wave.Samples = bytes.substr(pos, len);
            haveData = true;
        }
        pos += len + (len & 1);  // chunks are padded to even lengths
    }
    if (!haveFormat || !haveData) return false;
    if (wave.Channels < 1 || wave.Channels > 2 || wave.SampleRate < 1000 || wave.SampleRate > 192000) return false;
    if (wave.BitsPerSample != 8 && wave.BitsPerSample != 16) return false;
    const size_t frame = static_cast<size_t>(wave.Channels * wave.BitsPerSample / 8);
    wave.Samples.resize(wave.Samples.size() - wave.Samples.size() % frame);
    return true;
}

namespace {
// The sound still playing after an asynchronous start; a new sound cuts it off.
snd_pcm_t* playing = nullptr;
int playingSerial = 0;

// ALSA reports a missing device on the console by default; without a sound
// card the clicks are simply silent.
void QuietAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void StopPlaying() {
    if (playing) {
        snd_pcm_drop(playing);
        snd_pcm_close(playing);
        playing = nullptr;
    }
}
}  // namespace

bool PlayWaveFile(const std::string& path, bool async) {
    StopPlaying();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    WaveData wave;
    if (!ParseWave(all.str(), wave) || wave.Samples.empty()) return false;

    static const bool quiet = snd_lib_error_set_handler(QuietAlsaReport) == 0;
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking so that a busy device never holds the window up.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    const snd_pcm_format_t format = wave.BitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    const unsigned latencyUs = static_cast<unsigned>(wave.Seconds() * 1e6) + 200000;
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wave.Channels),
                           static_cast<unsigned>(wave.SampleRate), 1, latencyUs) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    if (!async) snd_pcm_nonblock(pcm, 0);
    const int frameBytes = wave.Channels * wave.BitsPerSample / 8;
    const char* data = wave.Samples.data();
    snd_pcm_uframes_t left = wave.Samples.size() / static_cast<size_t>(frameBytes);
    int retries = 0;
    while (left > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, data, left);
        if (n < 0) {
            if (n == -EAGAIN || ++retries > 3 || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
            continue;
        }
        data += n * frameBytes;
        left -= static_cast<snd_pcm_uframes_t>(n);
    }
    if (!async) {
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
        return true;
    }
    // Closing drops what has not played yet, so the handle stays open until
    // the sound is over (or the next sound starts).
    playing = pcm;
    const int serial = ++playingSerial;
    if (QCoreApplication::instance()) {
        QTimer::singleShot(static_cast<int>(wave.Seconds() * 1000) + 300, QCoreApplication::instance(), [serial] {
            if (serial == playingSerial) StopPlaying();
        });
    }
    return true;
}

// ---- file dialogs ------------------------------------------------------------

std::string QtNameFilter(const std::string& description, const std::string& patterns) {
    std::string spaced = patterns;
    for (char& c : spaced)
        if (c == ';') c = ' ';
    // A description that already names its patterns in parentheses keeps them once.
    if (description.find("(" + patterns + ")") != std::string::npos) {
        std::string d = description;
        d.replace(d.find("(" + patterns + ")"), patterns.size() + 2, "(" + spaced + ")");
        return d;
    }
    return description + " (" + spaced + ")";
}

namespace {
// A save dialog that gives a name typed without extension the extension of
// the filter chosen when it is accepted, before it asks whether an existing
// file may be replaced: the question covers the name really written.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QStringList Filters, Suffixes;
    std::function<bool(const std::string&, int)> Accepting;

    void accept() override {
        if (acceptMode() == QFileDialog::AcceptSave) {
            const qsizetype k = Filters.indexOf(selectedNameFilter());
            setDefaultSuffix(k >= 0 ? Suffixes[k] : QString());
            // A name typed for a folder opens it; any other is the caller's to refuse.
            const QStringList files = selectedFiles();
            if (Accepting && !files.isEmpty() && !QFileInfo(files[0]).isDir() &&
                !Accepting(PathFromQString(files[0]), k >= 0 ? static_cast<int>(k) + 1 : 1))
                return;
        }
        QFileDialog::accept();
    }
};
}  // namespace

std::string DefaultSuffixOf(const std::string& patterns) {
    const std::string first = patterns.substr(0, patterns.find(';'));
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return {};
    const std::string ext = first.substr(2);
    return ext.find_first_of("*?[") == std::string::npos ? ext : std::string();
}

std::vector<std::string> RunFileDialog(QWidget* owner, const FileDialogRequest& request, int& chosenFilter) {
    FileDialog dialog(owner, ToQString(request.Title), PathToQString(request.InitialFolder));
    dialog.setObjectName("OrvFileDialog");
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.Save) {
        dialog.setFileMode(QFileDialog::AnyFile);  // asks before an existing file is replaced
    } else if (request.MultiSelect) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setFileMode(request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    QStringList filters;
    QStringList suffixes;
    for (const auto& [desc, patterns] : request.Filters) {
        filters << ToQString(QtNameFilter(desc, patterns));
        suffixes << ToQString(DefaultSuffixOf(patterns));
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int i = request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
        dialog.selectNameFilter(filters[i - 1]);
        dialog.Filters = filters;
        dialog.Suffixes = suffixes;
    }
    if (!request.FileName.empty()) dialog.selectFile(PathToQString(request.FileName));
    dialog.Accepting = request.Accepting;

    if (dialog.exec() != QDialog::Accepted) return {};
    const int idx = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    chosenFilter = idx >= 0 ? idx + 1 : 1;
    std::vector<std::string> paths;
    for (const QString& f : dialog.selectedFiles()) paths.push_back(PathFromQString(f));
    return paths;
}

void ShowSystemMessageBox(const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(), ToQString(text));
}
