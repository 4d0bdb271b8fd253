/*
 * Turns a text file into checked groups of numbers and helps write such texts back.
 * readProfileGroups() takes the whole file into memory under a size cap, matches each filled line
 * by position against its rule, and has brokenRule() check the ranges once the line count is
 * right. A refusal drops the groups read so far, so callers get a full list or none. The append
 * overloads let one call serve double, integer and flag cells, in the order the reader expects:
 * value, min, max.
 */
#include "profiles/ProfileFileReader.h"

#include "engine/TextFormat.h"
#include "profiles/RegularFile.h"
#include "profiles/SafeFileWriter.h"

#include <QFile>
#include <cstdio>
#include <string_view>

namespace profiles {

namespace {
bool isBlank(char c)
{
    // The carriage return is listed so that CR LF line ends vanish with the other blanks. A fixed
    // list also avoids std::isspace(), whose behaviour is undefined for negative char values.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<std::string_view> splitWords(std::string_view line)
{
    // The views point into the caller's text, so they must not outlive its bytes.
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

// A word from a file, quoted and cut short for a reason text.
std::string quotedWord(std::string_view word)
{
    // A hostile file may hold a word of a megabyte: the reason stays one short line.
    constexpr size_t kShown = 80;
    std::string shown(word.substr(0, kShown));
    // Control bytes of a binary file would garble the message line.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    // A 100-byte word shows its first 80 bytes followed by three dots inside the quotes.
    return "\"" + shown + (word.size() > kShown ? "...\"" : "\"");
}
} // namespace

void appendValue(std::string& out, const ProfileDataD& c)
{
    // %g keeps six significant digits: 0.1234567 is written as 0.123457.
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
    // The leading space joins the limits to a value just appended, so appendValue() comes first:
    // "0.2 0.1 0.4".
    out += engine::strprintf(" %g %g", c.min, c.max);
}

void appendLimits(std::string& out, const ProfileDataI& c)
{
    out += ' ';
    engine::appendInt(out, c.min);
    out += ' ';
    engine::appendInt(out, c.max);
}

ProfileReadResult readProfileGroups(const QString& path, const ProfileFileRules& lines)
{
    const int positions = static_cast<int>(lines.size());
    ProfileReadResult result;
    auto refuse = [&result](std::string reason) {
        result.status = ProfileReadStatus::Corrupt;
        result.reason = std::move(reason);
        result.groups.clear();
        return result;
    };
    QFile file(path);
    QString why;
    if (!openRegularFile(file, &why)) {
        result.status = ProfileReadStatus::CannotOpen;
        result.reason = "the file cannot be opened: " + why.toStdString();
        return result;
    }
    if (file.size() > kMaxProfileFileBytes)
        return refuse("the file is too large for a profile");
    // One byte past the cap is asked for, so a file that grew after size() was taken is still
    // caught.
    const QByteArray bytes = file.read(kMaxProfileFileBytes + 1);
    file.close();
    if (bytes.size() > kMaxProfileFileBytes)
        return refuse("the file is too large for a profile");

    result.groups.reserve(static_cast<size_t>(positions));
    std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    // An editor may have saved the file with a byte-order mark.
    constexpr std::string_view kByteOrderMark("\xEF\xBB\xBF");
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    // Blank lines count here but not in `group`, so messages give the number an editor shows.
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // The last line may lack its newline; pos then ends one past the text and the loop stops.
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::vector<std::string_view> words = splitWords(line);
        if (words.empty())
            continue;
        const int group = static_cast<int>(result.groups.size());
        // Tested before the rule is fetched, which keeps the index inside `lines`.
        if (group >= positions)
            return refuse(engine::strprintf("line %d: the file holds more than the %d lines of its kind", lineNo,
                                            positions));
        // A wrong key shows a file of another kind or lines out of order: its
        // numbers would land in the wrong cells.
        const ProfileLineRule& rule = lines[static_cast<size_t>(group)];
        if (words[0] != rule.key)
            return refuse(engine::strprintf("line %d is %s where \"%s\" belongs", lineNo,
                                            quotedWord(words[0]).c_str(), rule.key));
        // The key is not counted: "layer_height(mm): 0.2 0.1 0.4" has three numbers, read as
        // value, min and max.
        const size_t count = words.size() - 1;
        const size_t expected = rule.limits ? 3 : 1;
        if (count != expected)
            return refuse(engine::strprintf("line %d has %zu number%s instead of %zu", lineNo, count,
                                            count == 1 ? "" : "s", expected));
        // A line without limits leaves the last two at 0; brokenRule() does not look at them
        // there.
        double numbers[3] = {0, 0, 0};
        for (size_t k = 0; k < count; ++k) {
            // The parser refuses "inf", "nan" and overflow, so no key or word is taken for a number.
            if (!engine::parseDouble(words[k + 1], numbers[k]))
                return refuse(engine::strprintf("line %d: %s is not a finite number", lineNo,
                                                quotedWord(words[k + 1]).c_str()));
        }
        result.groups.push_back(ProfileLineNumbers{numbers[0], numbers[1], numbers[2]});
    }
    // Catches a file cut between lines; an empty one holds 0 of the 17 machine lines.
    if (static_cast<int>(result.groups.size()) < positions)
        return refuse(engine::strprintf("the file holds %zu of %d lines", result.groups.size(), positions));
    std::string broken = brokenRule(lines, result.groups);
    if (!broken.empty())
        return refuse(std::move(broken));
    return result;
}

ProfileReadResult readProfileGroupsTelling(const char* path, const ProfileFileRules& rules, const std::string& what,
                                           std::string* reason)
{
    ProfileReadResult read = readProfileGroups(QString::fromUtf8(path), rules);
    if (read.status != ProfileReadStatus::Ok) {
        if (read.status == ProfileReadStatus::Corrupt)
            std::fprintf(stderr, "%s: refused: %s\n", path, read.reason.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path, read.reason.c_str());
        // On success `reason` keeps whatever it held, so the status is what tells the outcome.
        if (reason)
            *reason = read.reason;
    }
    std::printf("%s loading %s!!\n\n", what.c_str(), read.status == ProfileReadStatus::Ok ? "complete" : "failure");
    // Output to a pipe is buffered in blocks, so without this the line could arrive late.
    std::fflush(stdout);
    return read;
}

bool writeFileAtomically(const char* who, const char* path, const std::string& bytes)
{
    SafeFileWriter file(QString::fromUtf8(path));
    // The chain stops at the first failure, so commit() is reached only after a complete write.
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written)
        std::fprintf(stderr, "%s: cannot write %s: %s\n", who, path, file.errorString().toUtf8().constData());
    return written;
}

} // namespace profiles
