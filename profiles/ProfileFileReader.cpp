#include "profiles/ProfileFileReader.h"

#include "engine/TextFormat.h"
#include "profiles/SafeFileWriter.h"

#include <QFile>
#include <cstdio>
#include <string_view>

namespace profiles {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}
} // namespace

void appendValue(std::string& out, const ProfileDataD& c)
{
    out += engine::strprintf("%g", c.value);
}

void appendValue(std::string& out, const ProfileDataI& c)
{
    engine::appendInt(out, c.value);
}

void appendValue(std::string& out, const ProfileDataB& c)
{
    out += c.value ? '1' : '0';
}

void appendLimits(std::string& out, const ProfileDataD& c)
{
    out += engine::strprintf(" %g %g", c.min, c.max);
}

void appendLimits(std::string& out, const ProfileDataI& c)
{
    out += ' ';
    engine::appendInt(out, c.min);
    out += ' ';
    engine::appendInt(out, c.max);
}

bool fitsInt32(double v)
{
    return v > -2147483649.0 && v < 2147483648.0;
}

ProfileReadResult readProfileGroups(const QString& path, int positions)
{
    ProfileReadResult result;
    result.groups.assign(static_cast<size_t>(positions), ProfileLineNumbers{});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ProfileReadStatus::CannotOpen;
        result.reason = file.errorString().toStdString();
        return result;
    }
    if (file.size() > kMaxProfileFileBytes) {
        result.status = ProfileReadStatus::Corrupt;
        result.reason = "file is too large for a profile";
        return result;
    }
    const QByteArray bytes = file.read(kMaxProfileFileBytes + 1);
    file.close();
    if (bytes.size() > kMaxProfileFileBytes) {
        result.status = ProfileReadStatus::Corrupt;
        result.reason = "file is too large for a profile";
        return result;
    }

    const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    int group = 0;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size() && group < positions) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty())
            continue;
        const size_t count = words.size() - 1;
        if (count != 1 && count != 3) {
            result.status = ProfileReadStatus::Corrupt;
            result.reason = engine::strprintf("line %d holds %zu numbers, expected one or three", lineNo, count);
            return result;
        }
        double numbers[3] = {0, 0, 0};
        for (size_t k = 0; k < count; ++k) {
            // The parser refuses "inf", "nan" and overflow, so no key or word is taken for a number.
            if (!engine::parseDouble(words[k + 1], numbers[k])) {
                result.status = ProfileReadStatus::Corrupt;
                result.reason = engine::strprintf("line %d: \"%.*s\" is not a finite number", lineNo,
                                                  static_cast<int>(words[k + 1].size()), words[k + 1].data());
                return result;
            }
        }
        result.groups[static_cast<size_t>(group)] = ProfileLineNumbers{numbers[0], numbers[1], numbers[2]};
        ++group;
    }
    result.groupsRead = group;
    if (group == 0) {
        result.status = ProfileReadStatus::Corrupt;
        result.reason = "file holds no profile lines";
    }
    return result;
}

bool writeFileAtomically(const char* who, const char* path, const std::string& bytes)
{
    SafeFileWriter file(QString::fromUtf8(path));
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written)
        std::fprintf(stderr, "%s: cannot write %s: %s\n", who, path, file.errorString().toUtf8().constData());
    return written;
}

} // namespace profiles
