// An AMF of many small objects loads in about the memory of its triangles:
// 100,000 one-triangle objects under a 1 GiB address-space cap, in a program
// of their own so the cap binds nothing else.
#include "tests/model/ModelFiles.h"

#include <QProcess>
#include <sys/resource.h>

using namespace modelfixture;

namespace amf_many_objects {

// A program whose address space is capped before it starts.
class CappedProcess : public QProcess {
public:
    explicit CappedProcess(rlim_t bytes)
        : m_bytes(bytes)
    {
    }

protected:
    void setupChildProcess() override
    {
        const rlimit cap = {m_bytes, m_bytes};
        setrlimit(RLIMIT_AS, &cap);
    }

private:
    rlim_t m_bytes;
};

TEST_F(ModelFiles, AmfOfManyOneTriangleObjectsLoadsUnderAGibibyteCap)
{
    const int objects = 100000;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<amf unit=\"millimeter\">\n";
    for (int o = 0; o < objects; ++o) {
        const int x = 10 + o % 300, y = 10 + o / 300;
        s += "<object id=\"" + std::to_string(o) + "\"><mesh><vertices>";
        for (const auto& [dx, dy] : {std::pair<const char*, const char*>{"", ""}, {".5", ""}, {"", ".5"}})
            s += "<vertex><coordinates><x>" + std::to_string(x) + dx + "</x><y>" + std::to_string(y) + dy
                + "</y><z>0</z></coordinates></vertex>";
        s += "</vertices><volume><triangle><v1>0</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object>\n";
    }
    s += "</amf>\n";
    testsupport::writeFile(path("objects.amf"), s);
    CappedProcess program(rlim_t(1) << 30);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(testsupport::binDir() + "/amf_load_probe", {path("objects.amf"), "1"});
    // A hang guard only.
    ASSERT_TRUE(program.waitForFinished(600000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("triangles: 100000\n"))
        << program.readAllStandardError().right(400).toStdString();
}

} // namespace amf_many_objects
