// Two programs of one user, one data folder, each loading its own AMF file
// again and again at the same time: each gets its own model every time.
#include "tests/model/ModelFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

using namespace modelfixture;

namespace amf_two_programs {

// A strip of `triangles` triangles, and a processing instruction after the
// root element.
std::string strip(int triangles)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n<object id=\"1\"><mesh><vertices>\n";
    // The last triangle, t = triangles - 1, refers to vertex t + 2 = triangles + 1, so the loop
    // must write triangles + 2 vertices. They zigzag between y = 0 and y = 1, with x growing by
    // one every second vertex.
    for (int v = 0; v < triangles + 2; ++v)
        s += "<vertex><coordinates><x>" + std::to_string(v / 2) + "</x><y>" + std::to_string(v % 2)
            + "</y><z>0</z></coordinates></vertex>\n";
    s += "</vertices><volume>\n";
    // Odd triangles swap their last two corners so that the whole strip winds one way: t = 0 gives
    // 0, 1, 2 and t = 1 gives 1, 3, 2.
    for (int t = 0; t < triangles; ++t)
        s += "<triangle><v1>" + std::to_string(t) + "</v1><v2>" + std::to_string(t + 1 + t % 2) + "</v2><v3>"
            + std::to_string(t + 2 - t % 2) + "</v3></triangle>\n";
    return s + "</volume></mesh></object>\n</amf>\n<?editor saved?>\n";
}

TEST_F(ModelFiles, AmfTwoProgramsSharingADataFolderEachLoadTheirOwnModel)
{
    const int times = 20;
    // The two counts must differ, or a load that got the other program's model would go unnoticed.
    const std::vector<int> triangles = {60000, 30000};
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    // Qt prefers XDG_DATA_HOME over HOME on Linux, so a value left from the caller would lead the
    // programs away from the temporary home.
    env.remove("XDG_DATA_HOME");
    std::vector<std::unique_ptr<QProcess>> programs;
    for (size_t p = 0; p < triangles.size(); ++p) {
        const QString file = path(QString("model%1.amf").arg(p));
        testsupport::writeFile(file, strip(triangles[p]));
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->setProcessEnvironment(env);
        programs.back()->setProcessChannelMode(QProcess::SeparateChannels);
    }
    // Both files exist before the first start, and waiting has its own loop below. Waiting here
    // would run the programs one after the other, with no overlap.
    for (size_t p = 0; p < programs.size(); ++p)
        programs[p]->start(testsupport::binDir() + "/amf_load_probe",
                           {path(QString("model%1.amf").arg(p)), QString::number(times)});
    for (size_t p = 0; p < programs.size(); ++p) {
        QProcess& program = *programs[p];
        // A hang guard only.
        ASSERT_TRUE(program.waitForFinished(600000)) << program.errorString().toStdString();
        EXPECT_EQ(program.exitCode(), 0);
        // Counts are joined in print order and compared as one text, so a missing, extra or wrong
        // load fails. The 11 below is the length of "triangles: ".
        std::string counts, expected;
        for (const QString& line : QString::fromUtf8(program.readAllStandardOutput()).split('\n'))
            if (line.startsWith("triangles: "))
                counts += line.mid(11).toStdString() + " ";
        for (int i = 0; i < times; ++i)
            expected += std::to_string(triangles[p]) + " ";
        EXPECT_EQ(counts, expected) << "program " << p;
    }
}

} // namespace amf_two_programs
