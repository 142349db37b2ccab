#include "services/byte_files.h"

#include "platform/ansi_text.h"
#include "services/core_helpers.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

OutputFile OutFile;

// ---- InputFile --------------------------------------------------------------

InputFile InputFile::FromBytes(std::string bytes) {
    InputFile f;
    f.data_ = std::move(bytes);
    f.open_ = true;
    return f;
}

bool InputFile::Open(const std::string& path) {
    // Closing first means a failed open leaves the reader empty and closed, not still serving the
    // previous file.
    Close();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string bytes;
    char buf[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        // A short read means the end or an error, and only ferror tells them apart. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) return false;
    data_ = std::move(bytes);
    pos_ = 0;
    open_ = true;
    return true;
}

void InputFile::Close() {
    data_.clear();
    pos_ = 0;
    open_ = false;
}

void InputFile::Need(int64_t n) const {
    if (!open_) throw FileReadError("file not open");
    // Tested on its own because a negative n would pass the comparison with Remaining() and then
    // move the position backwards.
    if (n < 0) throw FileReadError("negative length");
    if (n > Remaining()) throw FileReadError("read past the end of the file");
}

void InputFile::Seek(int64_t pos) {
    if (!open_) throw FileReadError("file not open");
    if (pos < 0 || pos > Size()) throw FileReadError("position outside the file");
    pos_ = pos;
}

uint8_t InputFile::ReadByte() {
    Need(1);
    return static_cast<uint8_t>(data_[static_cast<size_t>(pos_++)]);
}

int16_t InputFile::ReadInt16() {
    Need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
    pos_ += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int32_t InputFile::ReadInt32() {
    Need(4);
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
    pos_ += 4;
    // Each byte is widened to unsigned before the shift, as p[3] << 24 in a plain int could run
    // into the sign bit. FE FF FF FF reads as -2.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

float InputFile::ReadSingle() {
    const uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double InputFile::ReadDouble() {
    Need(8);
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    pos_ += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string InputFile::ReadBytes(int64_t n) {
    Need(n);
    std::string s = data_.substr(static_cast<size_t>(pos_), static_cast<size_t>(n));
    pos_ += n;
    return s;
}

void InputFile::Skip(int64_t n) {
    Need(n);
    pos_ += n;
}

// ---- OutputFile -------------------------------------------------------------

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Open(const std::string& path, Mode) {
    if (file_.IsOpen()) throw FileWriteError("an output file is open already");
    path_ = path;
    if (!file_.Open(path)) throw FileWriteError("cannot open the file for writing");
    if (!block_) block_ = std::make_unique<char[]>(OutputBlockSize);
    next_ = block_.get();
    blockEnd_ = next_ + OutputBlockSize;
}

void OutputFile::Close() {
    if (!file_.IsOpen()) return;
    // Puts the last partial block into the file before the commit. If this throws, the file is
    // still open and needs Abandon.
    Flush();
    next_ = blockEnd_ = nullptr;
    if (!file_.Commit()) throw FileWriteError("cannot complete the file");
}

void OutputFile::Abandon() {
    next_ = blockEnd_ = nullptr;
    file_.Discard();
}

void OutputFile::Flush() {
    const size_t n = Buffered();
    if (n == 0) return;
    const bool written = std::fwrite(block_.get(), 1, n, file_.Stream()) == n;
    next_ = block_.get();  // what could not be written is not offered again
    if (!written) {
        file_.NoteWriteError(errno);  // a full disk, a size limit: the notice says which
        throw FileWriteError("cannot write the file");
    }
}

// Takes the writes that would fill or overrun the block. With 10 bytes free and 25 to write, 10
// are copied, the block is flushed and 15 start it afresh. A block filled exactly is flushed at
// once, so it is never left full.
void OutputFile::WriteSlow(const void* data, size_t n) {
    if (!file_.IsOpen()) throw FileWriteError("no output file is open");
    const char* p = static_cast<const char*>(data);
    for (;;) {
        const size_t room = static_cast<size_t>(blockEnd_ - next_);
        const size_t part = n < room ? n : room;
        std::memcpy(next_, p, part);
        next_ += part;
        p += part;
        n -= part;
        if (next_ == blockEnd_) Flush();
        if (n == 0) return;
    }
}

char* OutputFile::RoomSlow(size_t n) {
    if (!file_.IsOpen()) throw FileWriteError("no output file is open");
    // A flush frees one block at most, and Room wants strictly more than n bytes free, so n must
    // stay below the block size.
    if (n >= OutputBlockSize) throw FileWriteError("a line longer than the output block");
    Flush();
    return next_;
}

void OutputFile::WriteSingle(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt32(static_cast<int32_t>(bits));
}

void OutputFile::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
    Write(b, 8);
}

int64_t OutputFile::Position() const {
    if (!file_.IsOpen()) throw FileWriteError("no output file is open");
    // The stream counts only flushed bytes, so the buffered ones are added: 65536 flushed and 100
    // waiting give 65636.
    const off_t p = ::ftello(file_.Stream());
    if (p < 0) throw FileWriteError("cannot tell the file position");
    return static_cast<int64_t>(p) + static_cast<int64_t>(Buffered());
}

void OutputFile::Seek(int64_t pos) {
    if (!file_.IsOpen()) throw FileWriteError("no output file is open");
    Flush();
    if (pos < 0 || ::fseeko(file_.Stream(), static_cast<off_t>(pos), SEEK_SET) != 0) {
        if (pos >= 0) file_.NoteWriteError(errno);  // the seek writes out what the stream holds
        throw FileWriteError("cannot move in the file");
    }
}

// ---- writer frame -------------------------------------------------------------

bool RunFileWriter(const std::string& path, int16_t& stage, const std::function<void()>& body,
                   OutputFile::Mode mode) {
    try {
        stage = 1;
        // Nothing is deleted: the old file stays until the new one is complete.
        stage = 2;
        OutFile.Open(path, mode);
        stage = 3;
        body();
        OutFile.Close();
        stage = 0;
        return true;
    } catch (...) {
        // Failing at stage 2 can mean OutFile was already open for another writer, whose file must
        // not be discarded; stage 3 proves that this call opened it.
        if (stage == 3) OutFile.Abandon();
        return false;
    }
}
