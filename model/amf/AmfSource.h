// The AMF text as it arrives: the plain file's bytes, or the archive's first
// entry inflated as it is read and refused once it grows past its bound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <minizip/unzip.h>
#include <string>

namespace amf {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class AmfSource {
public:
    AmfSource() = default;
    AmfSource(const AmfSource&) = delete;
    AmfSource& operator=(const AmfSource&) = delete;
    ~AmfSource();

    // False, with why set, when the file or its first entry cannot be opened.
    bool open(const char* path, std::string& why);

    // The next piece into buffer: its size, 0 at the end, or -1 with why set.
    int64_t read(char* buffer, size_t size, std::string& why);

    // How far into the file the pieces so far reach, for progress.
    int64_t position() const;

    // After the last piece: the archive entry's checksum, and an entry that
    // gave nothing. False with why set.
    bool close(std::string& why);

private:
    bool m_zipped = false;
    FilePtr m_file;
    unzFile m_zip = nullptr;
    bool m_entryOpen = false;
    int64_t m_limit = 0;
    int64_t m_total = 0;
};

} // namespace amf
