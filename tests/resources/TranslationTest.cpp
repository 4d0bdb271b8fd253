// Every id and English text the sources hand to the translation has a
// finished text in English, Korean and Chinese with the same placeholders; the
// compiled catalogues load; every image path in code and forms opens.
#include "resources/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// Each code selects the *_en.ts style sources as well as the compiled morvap_en style catalogues.
// The order counts: for ids, the first language that has a text sets the placeholders the others
// must match.
const QStringList languages{"en", "ko", "zh"};

struct Entry {
    QStringList translations; // one, or several numerus forms
    // Cleared when the translation element carries any type attribute, such as "unfinished".
    bool finished = true;
};
using Key = std::pair<QString, QString>; // context, source
using Catalogue = std::map<Key, Entry>;

QString sourceDir()
{
    // Set by whoever runs the tests. When it is unset the result is empty and the paths built from
    // it start at the root folder.
    return QString::fromLocal8Bit(qgetenv("TEST_SOURCE_DIR"));
}

// Adds every message of a .ts file; returns false on a file that does not parse.
bool readTs(const QString& path, Catalogue& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return false;
    }
    // The reader pulls from the open file as it goes, so the file has to outlive it.
    QXmlStreamReader xml(&f);
    QString context, source;
    Entry entry;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name") && !inMessage)
                context = xml.readElementText();
            else if (name == QLatin1String("message")) {
                // Resetting the source and the entry here keeps a message that lacks one of them
                // from inheriting it from the message before.
                inMessage = true;
                source.clear();
                entry = Entry{};
            } else if (name == QLatin1String("source") && inMessage)
                source = xml.readElementText();
            else if (name == QLatin1String("translation") && inMessage) {
                const QString type = xml.attributes().value("type").toString();
                entry.finished = type.isEmpty();
                // Plain text, or numerus forms inside.
                QString text;
                // Walks the children by hand because readElementText, as called elsewhere here,
                // treats a child element as an error, and plural texts consist of numerusform
                // children. A parse error also makes atEnd true, so the loop ends on broken input.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters())
                        text += xml.text();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                        entry.translations << xml.readElementText();
                    else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                        break;
                }
                // With plural forms present, the collected text is just the white space between
                // them and is dropped. An empty translation still adds one empty string, which
                // lets the emptiness check see it.
                if (entry.translations.isEmpty())
                    entry.translations << text;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            inMessage = false;
            // Stored only once the message is complete. A later message with the same context and
            // source replaces the earlier one, also across files, because the key holds nothing
            // else.
            out[{context, source}] = entry;
        }
    }
    // Messages read before the error stay in the catalogue; the caller learns of the problem from
    // the result and the error text.
    if (xml.hasError()) {
        *error = path + ": " + xml.errorString();
        return false;
    }
    return true;
}

// Merges all files of one language into a single catalogue. If no file matches, it is empty and
// the tests that look up texts report the gaps.
Catalogue languageCatalogue(const QString& lang)
{
    Catalogue c;
    QDir dir(sourceDir() + "/resources/translations");
    for (const QString& file : dir.entryList({"*_" + lang + ".ts"}, QDir::Files)) {
        QString error;
        // A non-fatal check, since the fatal kind cannot be used in a function that returns a
        // value. The remaining files are still read.
        EXPECT_TRUE(readTs(dir.filePath(file), c, &error)) << error.toStdString();
    }
    return c;
}

// Gives the distinct placeholders in sorted order, so translations may reorder or repeat them: "%2
// of %L1, %2" and "%1/%2" both give 1 and 2.
QStringList placeholders(const QString& text)
{
    QStringList out;
    static const QRegularExpression re("%L?(\\d+|n)");
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    out.sort();
    out.removeDuplicates();
    return out;
}

class Translations : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Parsing the files is shared work, and the
    // tests only read the result.
    static void SetUpTestSuite()
    {
        for (const QString& lang : languages)
            catalogues[lang] = languageCatalogue(lang);
    }
    static std::map<QString, Catalogue> catalogues;
};
std::map<QString, Catalogue> Translations::catalogues;

TEST_F(Translations, EverythingLupdateFindsHasFinishedTextsInAllLanguages)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ts = tmp.filePath("found.ts");
    QStringList args{"-recursive", "-extensions", "cpp,h,ui", "-locations", "none", "-no-obsolete", "-silent"};
    int folders = 0;
    // The folder list is a compile-time definition separated by commas. Folders that do not exist
    // are skipped, and the count below keeps the test from passing on almost no sources.
    for (const QString& folder : QString(TRANSLATED_FOLDERS).split(',', Qt::SkipEmptyParts)) {
        const QString path = sourceDir() + "/" + folder;
        if (QDir(path).exists()) {
            args << path;
            ++folders;
        }
    }
    ASSERT_GT(folders, 3);
    args << "-ts" << ts;
    QProcess lupdate;
    lupdate.start(LUPDATE_EXECUTABLE, args);
    // Allows 240000 ms, four minutes, in place of the default 30 seconds. The wait also returns
    // false if the tool could not be started.
    ASSERT_TRUE(lupdate.waitForFinished(240000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    Catalogue found;
    QString error;
    ASSERT_TRUE(readTs(ts, found, &error)) << error.toStdString();
    ASSERT_GT(found.size(), 5u); // the message dialog's own buttons at least

    for (const auto& [key, unused] : found) {
        const std::string where = key.first.toStdString() + " / \"" + key.second.toStdString() + "\"";
        // For plain English sources this already holds the placeholders. An id has none, so the
        // list stays empty until the first available translation fills it.
        QStringList expected = placeholders(key.second);
        bool first = true;
        for (const QString& lang : languages) {
            const Catalogue& c = catalogues[lang];
            const auto it = c.find(key);
            if (it == c.end()) {
                ADD_FAILURE() << where << " has no " << lang.toStdString() << " text";
                // Leaves the flag below untouched, so if English lacks the text, Korean sets the
                // expected placeholders instead.
                continue;
            }
            EXPECT_TRUE(it->second.finished) << where << " is unfinished in " << lang.toStdString();
            for (const QString& t : it->second.translations) {
                EXPECT_FALSE(t.trimmed().isEmpty()) << where << " is empty in " << lang.toStdString();
                // Ids carry no placeholders of their own: the languages must agree among themselves.
                if (first && expected.isEmpty())
                    expected = placeholders(t);
                // Each plural form is compared by itself. If the English text of an id holds %1
                // and %2, a Korean text with only %1 fails here.
                EXPECT_EQ(placeholders(t), expected) << where << " in " << lang.toStdString();
            }
            first = false;
        }
    }
}

// The ids the program's pieces name, with texts even before their caller lands.
TEST_F(Translations, CommonIdsAreAllThere)
{
    QStringList ids{"MainMsgA", "MainMsgB", "MainMsgC", "MainMsg_DiffrentModel", "MainMsg_DifferentModel_Gcode",
                    "MainMsg_ModeChange_ToAdvanced", "MainMsg_ModeChange_ToEasy", "MainMsg_Model",
                    "MainMsg_NoPrinterModels", "MainMsg_OpenGL", "MainMsg_ProfileFileFailed", "MainMsg_RecentProfileSetAside",
                    "MainMsg_SlicingRaftPathWarning", "MainMsg_WriteFailed", "MainMsg_OutOfMemory", "ProcessorMsgA", "PrinterSettingMsgD",
                    "PrintConfirmMsgA", "NoPrinterModelMsg", "EditSliderHintA", "Warning", "MyPrintersMsgA",
                    "MyPrintersMsgB", "AddMyPrinterMsgA", "AddMyPrinterMsgB"};
    // Continues the series whose letters A to C are in the list above; D is not among the required
    // ids.
    for (char c = 'E'; c <= 'Z'; ++c)
        ids << QString("MainMsg") + c;
    for (char c = 'A'; c <= 'I'; ++c)
        ids << QString("PrintMsg") + c;
    for (char c = 'A'; c <= 'I'; ++c)
        ids << QString("SettingMsg") + c;
    for (char c = 'A'; c <= 'C'; ++c)
        ids << QString("PrinterSettingMsg") + c;
    for (char c = 'A'; c <= 'E'; ++c)
        ids << QString("AddIPAddressMsg") + c;
    for (char c = 'A'; c <= 'D'; ++c)
        ids << QString("CheckVersionMsg") + c;

    for (const QString& lang : languages) {
        QSet<QString> have;
        int tooltips = 0;
        for (const auto& [key, entry] : catalogues[lang])
            if (!entry.translations.value(0).isEmpty()) {
                // Only the id is kept, so a text counts in whichever context it stands. An entry
                // without translations gives an empty value and is passed over.
                have.insert(key.second);
                tooltips += key.second.endsWith("_tooltip");
            }
        for (const QString& id : ids)
            EXPECT_TRUE(have.contains(id)) << id.toStdString() << " missing in " << lang.toStdString();
        // A lower limit, so adding tooltips needs no change here, while losing enough of them in
        // one language fails.
        EXPECT_GE(tooltips, 71) << lang.toStdString();
    }
}

TEST_F(Translations, CompiledCataloguesLoadBesideTheProgram)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/languages";
    const std::map<QString, QString> yes{{"en", "Yes"}, {"ko", QString::fromUtf8("예")}, {"zh", QString::fromUtf8("是")}};
    for (const QString& lang : languages) {
        QTranslator t;
        ASSERT_TRUE(t.load(QString("morvap_%1").arg(lang), dir)) << lang.toStdString();
        // Asks the loaded catalogue directly, without installing it in the application, so the
        // languages cannot mix.
        EXPECT_EQ(t.translate("commonDialog", "Yes"), yes.at(lang));
        const QString quit = t.translate("morvaP", "MainMsgR");
        EXPECT_FALSE(quit.isEmpty());
        // A text equal to its own id would mean that the id was copied instead of translated.
        EXPECT_NE(quit, "MainMsgR");
        EXPECT_TRUE(t.translate("morvaP", "MainMsgJ").contains("%2"));
    }
}

TEST(Resources, EveryImagePathInCodeAndFormsOpens)
{
    // Comes before the first ":/" path is opened, as those paths can be read only once the
    // resources are registered.
    initAppResources();
    // A path ends at a quote, an angle bracket or white space, which fits both string literals in
    // code and element text in the .ui forms.
    static const QRegularExpression path(":/morvaP/Resources/[^\"<>\\s]*");
    QSet<QString> paths;
    for (const QString& folder : QString(TRANSLATED_FOLDERS).split(',', Qt::SkipEmptyParts)) {
        QDirIterator it(sourceDir() + "/" + folder, {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            auto m = path.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext()) {
                const QString p = m.next().captured(0);
                // Built names ("menu_load%1.png", "radiusSize" + n) are checked below by name.
                if (!p.contains('%') && p.endsWith(".png"))
                    paths.insert(p);
            }
        }
    }
    // Guards against a search that matches nothing: one path known to be in the sources must have
    // been found.
    EXPECT_TRUE(paths.contains(":/morvaP/Resources/msg_confirm.png"));
    // Names that code may put together at run time cannot be found by the search, so they are
    // listed here without folder and extension, which are added below.
    QStringList named{"msg_error", "msg_alert", "msg_confirm", "msg_info", "logo", "ci_ver", "menu_load",
                      "menu_load_grey", "menu_load_ko", "menu_adjust", "menu_adjust_grey", "menu_adjust_ko",
                      "isometric-navy", "front-navy", "top-navy", "left-navy", "right-navy", "adjust_no_txt",
                      "cancel"};
    for (const char* icon : {"viewer_normal", "viewer_edit", "viewer_layer", "icon_move", "icon_scale", "icon_rotate",
                             "icon_print"})
        named << icon << QString(icon) + "_grey";
    for (int i = 1; i <= 5; ++i)
        named << QString("radiusSize%1").arg(i);
    for (const QString& n : named)
        paths.insert(":/morvaP/Resources/" + n + ".png");
    for (const QString& p : paths) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        // The first four bytes of a PNG file are 0x89 and the letters PNG, so a file of another
        // kind under a .png name fails. An image that did not open gives no bytes and fails here
        // too.
        EXPECT_TRUE(f.read(8).startsWith("\x89PNG")) << p.toStdString();
    }
}

} // namespace
