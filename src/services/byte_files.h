#pragma once
// Byte files, read and written field by field.
//
// InputFile  - a file (or a byte buffer) read at a moving position. It knows how
//              much remains, and every read checks that, so a damaged file gives
//              a FileReadError the caller turns into its failure result; it never
//              reads past the end.
// OutputFile - the one output file that the binary field writers (PutRepeatedByte,
//              PutFieldString, ...) write to. A writer opens it, writes, closes it.
//              Every failure is a FileWriteError. It saves through SafeSaveFile:
//              the target changes only when the whole file is written.
// RunFileWriter - the common frame of a file writer: the stages 1 deleting,
//              2 opening, 3 writing, 0 done, closing the file on an error only
//              when it is open.
//
// Numbers are little-endian; texts are Windows-1252 bytes, one per character.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/safe_save.h"

class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputFile {
public:
    InputFile() = default;
    // A reader over bytes already in memory (tests, downloaded data).
    static InputFile FromBytes(std::string bytes);

    // Reads the whole file (shared reading). False when it cannot be opened or read.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }

    int64_t Size() const { return static_cast<int64_t>(data_.size()); }
    int64_t Position() const { return pos_; }  // 0 is the first byte
    int64_t Remaining() const { return Size() - pos_; }
    bool AtEnd() const { return pos_ >= Size(); }
    // Moves to pos (0 to Size()); outside that a FileReadError.
    void Seek(int64_t pos);

    // Each read throws FileReadError when fewer bytes remain than it needs;
    // the position is then unchanged.
    uint8_t ReadByte();
    int16_t ReadInt16();
    int32_t ReadInt32();
    float ReadSingle();
    double ReadDouble();
    // Exactly n bytes; a negative n or more than remain is a FileReadError.
    std::string ReadBytes(int64_t n);
    // Moves forward by n bytes under the same checks.
    void Skip(int64_t n);

private:
    void Need(int64_t n) const;
    std::string data_;
    int64_t pos_ = 0;
    bool open_ = false;
};

class OutputFile {
public:
    // Both modes save safely (a temporary beside the target, renamed over it
    // when complete, so a failed write leaves the old file untouched). The
    // names remain for the writers that still state one.
    enum class Mode {
        Create,
        Replace,
    };

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Opens path for binary writing; throws FileWriteError when it cannot
    // (or when a file is open already).
    void Open(const std::string& path, Mode mode = Mode::Create);
    // Flushes, syncs and closes; the file then takes the target's place.
    // Throws FileWriteError when that fails (the temporary is removed and the
    // old file kept).
    void Close();
    // Closes after a failure without raising; the temporary is removed and
    // the old file kept.
    void Abandon();
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Path() const { return path_; }

    void WriteBytes(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    void WriteByte(uint8_t value) { Write(&value, 1); }
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
    void WriteSingle(float value);
    void WriteDouble(double value);
    // n bytes as they stand (the text writers put whole lines at a time).
    void Write(const void* data, size_t n) {
        // Writers put a field at a time: a field that fits in the block is
        // one copy. Without an open file the block is empty, so the check
        // below sends every write to WriteSlow, which refuses it.
        if (n < static_cast<size_t>(blockEnd_ - next_)) {
            std::memcpy(next_, data, n);
            next_ += n;
            return;
        }
        WriteSlow(data, n);
    }

    // For text writers that compose a line in place: a place for at least n
    // bytes (n below OutputBlockSize) at the end of what is written; Advance
    // then takes the bytes up to end, which lies within that place.
    static constexpr size_t OutputBlockSize = 64 * 1024;
    char* Room(size_t n) {
        if (n < static_cast<size_t>(blockEnd_ - next_)) return next_;
        return RoomSlow(n);
    }
    void Advance(char* end) { next_ = end; }

    // For writers that patch a header after the body.
    int64_t Position() const;
    void Seek(int64_t pos);

private:
    void WriteSlow(const void* data, size_t n);
    char* RoomSlow(size_t n);
    void Flush();
    size_t Buffered() const { return static_cast<size_t>(next_ - block_.get()); }
    SafeSaveFile file_;
    std::string path_;  // the target
    // The fields reach the file in blocks: block_ holds the bytes not yet
    // written, up to next_; blockEnd_ is its end (all three null while no
    // file is open).
    std::unique_ptr<char[]> block_;
    char* next_ = nullptr;
    char* blockEnd_ = nullptr;
};

inline void OutputFile::WriteInt16(int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    const unsigned char b[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    Write(b, 2);
}

inline void OutputFile::WriteInt32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>((u >> 8) & 0xFF),
                                static_cast<unsigned char>((u >> 16) & 0xFF), static_cast<unsigned char>(u >> 24)};
    Write(b, 4);
}

// The one open output file of the binary field writers.
extern OutputFile OutFile;

// Runs a writer through its stages: stage = 1 (the old file is no longer
// deleted first: it stays until the new one replaces it); stage = 2 and OutFile opened on path; stage = 3 and body() writes through
// OutFile; then the file is closed and stage = 0. Any error (thrown by body or
// by the file) closes OutFile when it is open and leaves stage where it
// happened; the result says whether the file was written whole.
bool RunFileWriter(const std::string& path, int16_t& stage, const std::function<void()>& body,
                   OutputFile::Mode mode = OutputFile::Mode::Create);
