// Whatever the advanced dialog lets a user set, the recent profile written at
// closing reads back at the next start with the same values: every printer
// model and material, every field at its lowest and its highest, then every
// other material. And every shipped profile imports on every model and
// exports byte for byte.
#include "ProfileDialogFixture.h"
#include "Shots.h"
#include "common/QuietProfileLoad.h"

#include "profiles/MachineProfile.h"
#include "profiles/PathFinder.h"
#include "profiles/PrinterModelFiles.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

const char* const kModels[] = {"KV410", "KV520", "KV521", "KV522", "KV630"};
const char* const kMaterials[] = {"PLA", "ABS", "WOOD", "PETG", "HIPS"};

struct RoundTripCase {
    const char* model;
    int material;
    bool highest;
};

std::string caseName(const RoundTripCase& c)
{
    return std::string(c.model) + kMaterials[c.material] + (c.highest ? "Highest" : "Lowest");
}

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (const char* model : kModels)
        for (int material = 0; material < 5; ++material)
            for (bool highest : {false, true})
                cases.push_back({model, material, highest});
    return cases;
}

class ProfileRoundTrip : public ProfileDialogTest, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    void SetUp() override
    {
        const RoundTripCase& c = GetParam();
        useShippedPrinter(c.model);
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(host.profile().SetProfileDataDefault(
            (host.folder + "profile_setting_value_" + kMaterials[c.material] + ".ini").toUtf8().constData()));
        host.profile().SetSliceProfileFromDefaultAll();
        makeDialog();
    }

    // Every field a user can reach, typed far beyond one end (as far as the field takes
    // digits): the dialog clamps it to that end.
    void typeExtremes(bool highest)
    {
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
            if (!e->objectName().startsWith("lineEdit_") || !e->isEnabled())
                continue;
            enter(e->objectName().toLatin1().constData(), highest ? "9999999" : "-9999999");
        }
    }

    // Closing writes the recent profile; the next start reads it as the model switch does.
    void expectTheNextStartReadsItBack(const std::string& step)
    {
        SCOPED_TRACE(step);
        const QString recent = tmp.filePath("recent.ini");
        ASSERT_TRUE(host.profile().SaveSliceProfile(QFile::encodeName(recent).constData()));
        const std::string written = testsupport::readFile(recent);

        PrinterModelFiles files = PrinterModelFiles::shipped(host.model);
        files.profileFile = files.materialFile(0);
        files.recentProfileFile = recent;
        MachineProfile machine;
        SliceProfile next;
        QString failed, refused;
        testing::internal::CaptureStdout();
        const bool loaded = loadPrinterModelFiles(files, &machine, &next, &failed, &refused);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << failed.toStdString();
        EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        const QString again = tmp.filePath("again.ini");
        ASSERT_TRUE(next.SaveSliceProfile(QFile::encodeName(again).constData()));
        EXPECT_EQ(testsupport::readFile(again), written);
    }

    QTemporaryDir tmp;
};

TEST_P(ProfileRoundTrip, TheRecentProfileReadsBackAfterEveryMaterialSwitch)
{
    const RoundTripCase& c = GetParam();
    open();
    typeExtremes(c.highest);
    clickButton("pushButton_apply");
    const SliceProfile& p = host.profile();
    EXPECT_DOUBLE_EQ(p.layer_height.value, c.highest ? p.layer_height.max : p.layer_height.min);
    EXPECT_DOUBLE_EQ(p.nozzle_size.value, c.highest ? p.nozzle_size.max : p.nozzle_size.min);
    EXPECT_DOUBLE_EQ(p.print_temperature.value, c.highest ? p.print_temperature.max : p.print_temperature.min);
    expectTheNextStartReadsItBack("as typed");

    auto* material = w<QComboBox>("comboBox_Material");
    // The KV521 family prints PLA only: its dialog offers no other material.
    if (material->isEnabled()) {
        for (int other = 0; other < 5; ++other) {
            if (other == material->currentIndex())
                continue;
            material->setCurrentIndex(other);
            clickButton("pushButton_apply");
            expectTheNextStartReadsItBack(std::string("switched to ") + kMaterials[other]);
            // A nozzle of 0.3 for PLA stays when WOOD's limits of 0.4 and up arrive.
            if (std::string(c.model) == "KV410" && c.material == 0 && !c.highest && other == 2) {
                EXPECT_DOUBLE_EQ(host.profile().nozzle_size.value, 0.3);
                EXPECT_DOUBLE_EQ(host.profile().nozzle_size.min, 0.4);
                // The dialog shows the kept value, below its new limits.
                EXPECT_EQ(edit("lineEdit_nozzle_size")->text(), "0.3");
                auto* tabs = w<QTabWidget>("tabWidget");
                for (int page = 0; page < tabs->count(); ++page)
                    if (tabs->widget(page)->isAncestorOf(edit("lineEdit_nozzle_size")))
                        tabs->setCurrentIndex(page);
                saveShot(dialog.get(), "kv410_wood_keeps_nozzle_0_3");
            }
        }
    }
    clickButton("pushButton_ok");
    EXPECT_FALSE(dialog->isVisible());
    expectTheNextStartReadsItBack("closed");

}

INSTANTIATE_TEST_SUITE_P(Shipped, ProfileRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return caseName(info.param); });

// A profile exported on one model is imported on every model, whatever its
// material, and exported again as the same bytes.
class ShippedImport : public ProfileDialogTest {
protected:
    QTemporaryDir tmp;
};

TEST_F(ShippedImport, EveryModelsProfilesImportOnEveryModelAndExportByteForByte)
{
    int files = 0;
    for (const char* from : kModels) {
        // The material defaults and the easy-mode presets alike.
        const QStringList names = QDir(shippedFolder(from)).entryList({"profile_setting_*.ini"}, QDir::Files);
        files += names.size();
        for (const QString& name : names) {
            const QString file = shippedFolder(from) + name;
            const std::string shipped = testsupport::readFile(file);
            for (const char* to : kModels) {
                SCOPED_TRACE(std::string(from) + " " + name.toStdString() + " on " + to);
                useShippedPrinter(to);
                presenter.messages.clear();
                chooser.answer = file;
                testing::internal::CaptureStdout();
                const bool imported = actions->ImportProfile();
                chooser.answer = tmp.filePath("exported.ini");
                const bool exported = actions->ExportProfile();
                testing::internal::GetCapturedStdout();
                ASSERT_TRUE(imported) << (presenter.messages.empty() ? QString()
                                                                     : presenter.messages[0].args.join(": "))
                                             .toStdString();
                ASSERT_TRUE(exported);
                EXPECT_EQ(presenter.ids(), (QStringList{"MainMsgN", "MainMsgO"}));
                EXPECT_EQ(testsupport::readFile(chooser.answer), shipped);
            }
        }
    }
    EXPECT_EQ(files, 5 * 25);
}

// The voxel infill has no item in the dialog: opened and closed with OK, the
// profile keeps code 4, and the recent profile reads back.
TEST_F(ShippedImport, AVoxelProfileSurvivesTheDialog)
{
    host.profile().infill_pattern.value = 4;
    open();
    EXPECT_EQ(w<QComboBox>("comboBox_fill_pattern")->currentIndex(), -1);
    clickButton("pushButton_ok");
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.profile().infill_pattern.value, 4);
    const QString recent = tmp.filePath("recent.ini");
    ASSERT_TRUE(host.profile().SaveSliceProfile(QFile::encodeName(recent).constData()));
    SliceProfile next;
    QString reason;
    const bool taken = testsupport::loadUserSliceProfileQuietly(recent, &next, &reason);
    ASSERT_TRUE(taken) << reason.toStdString();
    EXPECT_EQ(next.infill_pattern.value, 4);
}

} // namespace
