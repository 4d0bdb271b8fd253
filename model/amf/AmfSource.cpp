#include "model/amf/AmfSource.h"

#include "model/ModelIO.h"
#include "model/amf/AmfCommon.h"

#include <QCoreApplication>
#include <cstring>
#include <zlib.h>

namespace amf {

namespace {

// An archive entry inflating further than this is a bomb, not a model: the XML
// of a mesh packs to a fifth or a tenth of its size.
constexpr int64_t kLargestInflation = 100;
constexpr int64_t kLargestEntry = int64_t(4) << 30;

// The zip methods a user may meet, by the names archivers give them.
std::string packingName(unsigned long method)
{
    switch (method) {
    case 9:
        return "Deflate64";
    case 12:
        return "bzip2";
    case 14:
        return "LZMA";
    case 93:
        return "Zstandard";
    case 95:
        return "XZ";
    case 98:
        return "PPMd";
    default:
        return "method " + std::to_string(method);
    }
}

} // namespace

AmfSource::~AmfSource()
{
    if (m_entryOpen)
        unzCloseCurrentFile(m_zip);
    if (m_zip)
        unzClose(m_zip);
}

bool AmfSource::open(const char* path, std::string& why)
{
    m_zipped = ModelIO::isZippedAMF(path);
    if (!m_zipped) {
        m_file.reset(std::fopen(path, "rb"));
        if (!m_file)
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the file cannot be read"));
        return bool(m_file);
    }
    m_zip = unzOpen(path);
    if (!m_zip) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "not a readable zip archive"));
        return false;
    }
    unz_global_info global {};
    if (unzGetGlobalInfo(m_zip, &global) != UNZ_OK || global.number_entry == 0 || unzGoToFirstFile(m_zip) != UNZ_OK) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive holds no file"));
        return false;
    }
    unz_file_info info {};
    char name[512];
    if (unzGetCurrentFileInfo(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the first file of the zip archive cannot be opened"));
        return false;
    }
    // Other methods' bytes would reach the parser still packed.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file %1 is packed with %2, which this reader cannot "
                                                  "unpack; only stored or deflated files are read"),
                   {q(std::string(name, strnlen(name, sizeof name))), q(packingName(info.compression_method))});
        return false;
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the first file of the zip archive cannot be opened"));
        return false;
    }
    m_entryOpen = true;
    // The packed size bounds what is read of the archive, so its multiple
    // bounds the text whatever the headers claim it inflates to.
    const uint64_t packed = uint64_t(info.compressed_size);
    m_limit = packed > uint64_t(kLargestEntry / kLargestInflation) ? kLargestEntry
                                                                   : int64_t(packed) * kLargestInflation;
    return true;
}

int64_t AmfSource::read(char* buffer, size_t size, std::string& why)
{
    if (!m_zipped) {
        const size_t got = std::fread(buffer, 1, size, m_file.get());
        if (got == 0 && std::ferror(m_file.get())) {
            why = said(QT_TRANSLATE_NOOP("AmfReader", "the file cannot be read"));
            return -1;
        }
        m_total += int64_t(got);
        return int64_t(got);
    }
    const int got = unzReadCurrentFile(m_zip, buffer, unsigned(size));
    if (got < 0) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive is damaged"));
        return -1;
    }
    m_total += got;
    if (m_total > m_limit) {
        why = m_total > kLargestEntry
            ? said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file is larger than 4 GiB"))
            : said(QT_TRANSLATE_NOOP("AmfReader", "the zipped file inflates past 100 times its packed size"));
        return -1;
    }
    return got;
}

int64_t AmfSource::position() const
{
    return m_zipped ? int64_t(unzGetCurrentFileZStreamPos64(m_zip)) : m_total;
}

bool AmfSource::close(std::string& why)
{
    if (!m_entryOpen)
        return true;
    m_entryOpen = false;
    const int closed = unzCloseCurrentFile(m_zip);
    if (closed != UNZ_OK) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "the zip archive is damaged"));
        return false;
    }
    if (m_total == 0) {
        why = said(QT_TRANSLATE_NOOP("AmfReader", "nothing was extracted from the zip archive"));
        return false;
    }
    return true;
}

} // namespace amf

bool ModelIO::isZippedAMF(const char* path)
{
    // An archive starts with its local header's "PK"; anything else is taken
    // for XML, with or without a declaration or byte-order mark.
    amf::FilePtr f(std::fopen(path, "rb"));
    char head[2] = {0, 0};
    return f && std::fread(head, 1, 2, f.get()) == 2 && head[0] == 'P' && head[1] == 'K';
}
