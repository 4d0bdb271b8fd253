// The advanced dialog against the shipped KV520 profiles: loading, committing,
// limits, warnings, units and the reactions to material, adhesion and printer.
#include "ProfileDialogFixture.h"
#include "Shots.h"
#include "common/WindowInput.h"
#include "profiles/PrinterModelFiles.h"

#include <QApplication>
#include <QGroupBox>
#include <QTimer>
#include "dialogs/commonDialog.h"
#include <QLabel>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <sstream>
#include <vector>

namespace {

// Splits at each newline. std::getline yields no extra entry for a final newline, so the count is
// the number of lines in the file.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace

// Adds one helper to the shared fixture. The tests work on its `dialog`, on `host`, which holds
// the profile, machine, model and view the dialog reads, and on `presenter`, which records
// messages instead of showing them.
struct ProfileSettingDlgValues : ProfileDialogTest {
    // Types a layer height above its limit and presses `button` twice: the
    // first press ends the edit with its one message and keeps the dialog open.
    void pressTwiceOverAnOutOfRangeField(const char* button)
    {
        // No Return follows the "9", so the edit is still open when the button is pressed and that
        // press is what ends it. The text is then clamped to 0.4, the shipped upper limit.
        QLineEdit* e = edit("lineEdit_layer_height");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "9");
        clickButton(button);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(e->text(), "0.4");
        EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgE"});
        clickButton(button);
        EXPECT_FALSE(dialog->isVisible());
        // Still one message in all: the first press used up the block, and the second found a
        // value within limits.
        EXPECT_EQ(presenter.messages.size(), 1u);
    }
};

// Saves the profile before and after one edit and compares the two files line by line, so a commit
// that touches a neighbouring value shows up with its line number.
TEST_F(ProfileSettingDlgValues, ApplyChangesOnlyTheEditedLine)
{
    QTemporaryDir dir;
    const QString before = dir.filePath("before.ini");
    const QString after = dir.filePath("after.ini");
    // Saved before the dialog opens, so a change made by merely opening it would show in the
    // comparison too.
    ASSERT_TRUE(host.profile().SaveSliceProfile(before.toUtf8().constData()));

    open();
    EXPECT_TRUE(presenter.messages.empty()) << "Raft profile: no adhesion advice";
    EXPECT_FALSE(w<QPushButton>("pushButton_apply")->isEnabled());
    QLineEdit* e = edit("lineEdit_layer_height");
    e->setFocus();
    e->selectAll();
    // Typed without Return: Apply must become available while the edit is still going on, not only
    // after the field is left.
    QTest::keyClicks(e, "0.3");
    EXPECT_TRUE(w<QPushButton>("pushButton_apply")->isEnabled());
    clickButton("pushButton_apply");
    EXPECT_FALSE(w<QPushButton>("pushButton_apply")->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(host.profile().SaveSliceProfile(after.toUtf8().constData()));

    const auto a = lines(testsupport::readFile(before));
    const auto b = lines(testsupport::readFile(after));
    ASSERT_EQ(a.size(), 88u);
    ASSERT_EQ(b.size(), 88u);
    // A line holds the value, then its lower and upper limit. Only the value may change; 0.05 and
    // 0.4 are the limits as shipped.
    EXPECT_EQ(b[0], "layer_height(mm): 0.3 0.05 0.4");
    for (size_t i = 1; i < 88; ++i)
        EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
    // The engine takes the layer in thousandths of a millimetre: 0.3 mm becomes 300.
    EXPECT_EQ(host.config().layerThickness, 300) << "the engine settings follow the commit";
}

// One row of the clamp table: the text typed, the text the field shows once the edit ends, the
// message expected and whether the next close is held back.
struct ClampCase {
    const char* typed;
    const char* shown;
    const char* message; // empty: none
    bool blocksClose;
};

TEST_F(ProfileSettingDlgValues, ClampTable)
{
    open();
    // Set after open(), because opening can bring the material's own limits into the profile and
    // would overwrite these.
    host.profile().layer_height.min = 0.1;
    host.profile().layer_height.max = 0.4;
    // Both limits are inclusive: 0.1 and 0.4 pass without a message, 0.05 rises to 0.1 and 0.5
    // falls to 0.4. Text that gives no usable number, "nan" or nothing at all, ends at the lower
    // limit like a value that is too small.
    for (const ClampCase& c : {ClampCase{"0.05", "0.1", "SettingMsgD", true}, ClampCase{"0.5", "0.4", "SettingMsgE", true},
                               ClampCase{"0.1", "0.1", "", false}, ClampCase{"0.2", "0.2", "", false},
                               ClampCase{"0.4", "0.4", "", false}, ClampCase{"nan", "0.1", "SettingMsgD", true},
                               ClampCase{"", "0.1", "SettingMsgD", true}}) {
        // The flag is cleared by OK, Cancel and Apply; start each case from a commit.
        dialog->SaveSettingValue();
        // Cleared after the commit and before the typing, so only messages from this row's edit
        // are counted.
        presenter.messages.clear();
        EXPECT_EQ(enter("lineEdit_layer_height", c.typed), c.shown) << c.typed;
        EXPECT_EQ(presenter.ids(), c.message[0] ? QStringList{c.message} : QStringList{}) << c.typed;
        // The expectation above does not stop the test when it fails, so the list is checked again
        // before its first entry is read.
        if (c.message[0] && !presenter.messages.empty()) {
            EXPECT_EQ(presenter.messages[0].context, "ProfileSettingDlg");
            EXPECT_EQ(presenter.messages[0].type, MsgAlert);
            EXPECT_EQ(presenter.messages[0].buttons, BtnOk);
        }
        EXPECT_EQ(dialog->closeBlocked(), c.blocksClose) << c.typed;
    }

    // A line without limits, as an imported file may hold, is clamped only to
    // what a profile file may hold, so the profile written reads back.
    host.profile().layer_height.min = 0;
    // A minimum and maximum that are both 0 mean "no limits" rather than a range holding only 0:
    // 0.3 passes below, while 50 is cut to 2.
    host.profile().layer_height.max = 0;
    presenter.messages.clear();
    EXPECT_EQ(enter("lineEdit_layer_height", "0.3"), "0.3");
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(enter("lineEdit_layer_height", "50"), "2");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgE"});
    // A layer of 0 (or text that reads as 0) would be refused on reading back:
    // the stored value stands.
    const QString stored = QString::number(host.profile().layer_height.value, 'g', 6);
    // With a stored value of 0 the row that types "0" would pass without proving anything. The
    // stored value is the 0.1 committed at the start of the last table row, not the 2 now on
    // screen, since typed text reaches the profile only with a commit.
    ASSERT_GT(host.profile().layer_height.value, 0);
    // Every text here is zero, negative, not a number or too thin a layer. None is raised to a
    // minimum, because without limits there is no minimum to name in a message.
    for (const char* typed : {"0", "-0.1", "abc", "0.0005", "0.005"}) {
        presenter.messages.clear();
        EXPECT_EQ(enter("lineEdit_layer_height", typed), stored) << typed;
        // The stored value came back; nothing was set to a minimum.
        EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgI"}) << typed;
        EXPECT_TRUE(dialog->closeBlocked()) << typed;
    }
    // The lower edge: 0.005 was turned away just above, 0.01 is taken as typed.
    EXPECT_EQ(enter("lineEdit_layer_height", "0.01"), "0.01");
    host.profile().print_temperature.min = 0;
    host.profile().print_temperature.max = 0;
    presenter.messages.clear();
    // A temperature without limits is held to a ceiling as well: 999 ends at 300, with the same
    // message as an ordinary upper limit.
    EXPECT_EQ(enter("lineEdit_print_temperature", "999"), "300");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgE"});
}

// Within its limits a length the engine would slice as another is not taken:
// the stored value stands, and 0 (none) still is.
TEST_F(ProfileSettingDlgValues, ALengthBelowTheEnginesResolutionBringsBackTheStoredValue)
{
    // Two rules meet in this test: a field's own limits come first, and only a value that passes
    // them is checked against the smallest length the engine can tell apart.
    open();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown; // null: the stored value
        QStringList ids;
    };
    // For retraction 0 means none and is kept, 0.001 is the smallest step taken, and 0.0005 brings
    // the old value back. A bottom thickness of 0.005 is already below its limit, so it becomes
    // 0.1 and never reaches the second rule. The expected ids are compared in order.
    for (const Case& c : {Case{"lineEdit_retraction_amount", "0.0005", nullptr, {"SettingMsgI"}},
                          Case{"lineEdit_retraction_amount", "0", "0", {}},
                          Case{"lineEdit_retraction_amount", "0.001", "0.001", {}},
                          Case{"lineEdit_bottom_thickness", "0.005", "0.1", {"SettingMsgD"}},
                          // Below its limits: the lower limit, itself a diameter the engine slices.
                          Case{"lineEdit_filament_diameter", "0.0001", "1.5", {"SettingMsgA", "SettingMsgD"}}}) {
        dialog->SaveSettingValue();
        presenter.messages.clear();
        // Read after the commit and before the typing, so the text on screen stands for the value
        // in the profile.
        const QString stored = edit(c.field)->text();
        EXPECT_EQ(enter(c.field, c.typed), c.shown ? QString(c.shown) : stored) << c.field << " " << c.typed;
        EXPECT_EQ(presenter.ids(), c.ids) << c.field << " " << c.typed;
    }

    // Without limits the file's bounds and the engine's least stand in.
    host.profile().layer0_thickness.min = 0;
    host.profile().layer0_thickness.max = 0;
    dialog->SaveSettingValue();
    presenter.messages.clear();
    const QString stored = edit("lineEdit_bottom_thickness")->text();
    // The same 0.005 that became 0.1 in the table now brings the stored text back: with the limits
    // at 0 there is no lower limit to clamp to.
    EXPECT_EQ(enter("lineEdit_bottom_thickness", "0.005"), stored);
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgI"});

    // What the user reads, through the program's own message dialog in English:
    // the stored value came back, nothing was set to a minimum.
    QTranslator english;
    ASSERT_TRUE(english.load("morvap_en", QCoreApplication::applicationDirPath() + "/languages"));
    QCoreApplication::installTranslator(&english);
    QString text;
    // Queued before showMessage(), which blocks in the modal dialog's own event loop. The callback
    // runs inside that loop, reads the text and presses OK; without it the call below would wait
    // for a user. The text is copied out because the test checks it after the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<commonDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        saveShot(d, "stored_value_brought_back");
        text = d->ui.Message->text();
        d->ui.buttonOK->click();
    });
    // With no presenter set, showMessage() opens the real dialog. The recording presenter is put
    // back straight afterwards, so later messages are recorded again.
    setMessagePresenter(nullptr);
    showMessage(dialog.get(), "ProfileSettingDlg", "SettingMsgI", MsgAlert, BtnOk);
    setMessagePresenter(&presenter);
    QCoreApplication::removeTranslator(&english);
    EXPECT_TRUE(text.contains("stored value was brought back")) << text.toStdString();
    EXPECT_FALSE(text.contains("minimum")) << text.toStdString();
}

// Whatever the dialog lets a user type into any field, the profile it
// writes is read back: its checks and the reader go by the same rules.
TEST_F(ProfileSettingDlgValues, NothingTypedIntoAnyFieldMakesAFileTheReaderRefuses)
{
    // Works through every field with every text, commits, saves and reads the file back. Fields
    // are not reset in between, so each file also carries what the earlier steps left behind.
    QTemporaryDir dir;
    const QString path = dir.filePath("typed.ini");
    open();
    // The name pattern leaves out line edits that Qt creates inside other widgets. The count below
    // keeps the test from passing on an empty or nearly empty list.
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>(QRegularExpression("^lineEdit_"));
    ASSERT_GT(fields.size(), 40);
    // Covers zero, negative values, lengths too small for the engine, an ordinary value and one
    // far beyond any limit.
    for (const char* typed : {"0", "-0.0005", "0.0005", "0.005", "0.3", "-1", "1e9"}) {
        for (QLineEdit* field : fields) {
            if (!field->isEnabled() || field->isReadOnly())
                continue;
            const std::string name = field->objectName().toStdString();
            field->setFocus();
            field->clear();
            // Sent as key strokes rather than with setText(), so a validator or a maximum length
            // acts as it does for a user, and a field may take only part of the text.
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            dialog->SaveSettingValue();
            ASSERT_TRUE(host.profile().SaveSliceProfile(QFile::encodeName(path).constData()));
            SliceProfile read;
            QString reason;
            testing::internal::CaptureStdout();
            const bool taken = loadUserSliceProfile(path, &read, &reason);
            testing::internal::GetCapturedStdout();
            // Stops at the first refusal: the values stay in the profile, so the following steps
            // would most likely fail for the same reason.
            ASSERT_TRUE(taken) << name << " typed " << typed << ": " << reason.toStdString();
        }
    }
}

// The fraction is cut off without a message: 2.5 becomes 2, both on screen and in the profile.
TEST_F(ProfileSettingDlgValues, IntegerFieldKeepsTheIntegerPart)
{
    open();
    EXPECT_EQ(enter("lineEdit_skirt_line_count", "2.5"), "2");
    EXPECT_TRUE(presenter.messages.empty());
    clickButton("pushButton_apply");
    EXPECT_EQ(host.profile().skirt_line_count.value, 2);
}

TEST_F(ProfileSettingDlgValues, TemperaturesInBothUnits)
{
    // Shown degrees lose their fraction: 212.5 C reads "212", and its 414.5 F reads "414".
    host.profile().print_temperature.value = 212.5;
    dialog->LoadSettingValue();
    EXPECT_EQ(edit("lineEdit_print_temperature")->text(), "212");
    host.unit = "F";
    dialog->setTemperatureUnitCtoF();
    dialog->LoadSettingValue();
    EXPECT_EQ(edit("lineEdit_print_temperature")->text(), "414");
    // The unit is part of the label: a single character for Fahrenheit, the degree sign and a C
    // for Celsius.
    EXPECT_EQ(w<QLabel>("label_7")->text(), QString("Nozzle Temperature (") + QChar(0xFF26) + ")");
    EXPECT_EQ(w<QLabel>("label_8")->text(), QString("Bed Temperature (") + QChar(0xFF26) + ")");

    open();
    // The profile and its limits stay in Celsius whatever unit is shown. 600 F is therefore
    // clamped to 260 C, which the field shows as 500.
    host.profile().print_temperature.min = 180;
    host.profile().print_temperature.max = 260;
    EXPECT_EQ(enter("lineEdit_print_temperature", "600"), "500");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgE"});
    presenter.messages.clear();
    EXPECT_EQ(enter("lineEdit_print_temperature", "410"), "410");
    EXPECT_TRUE(presenter.messages.empty()) << "410 F is 210 C exactly, PLA's edge";
    EXPECT_EQ(enter("lineEdit_print_temperature", "428"), "428");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgB"}) << "220 C is too hot for PLA";
    presenter.messages.clear();
    enter("lineEdit_print_temperature", "400");
    EXPECT_TRUE(presenter.messages.empty()) << "204.4 C suits PLA";
    EXPECT_TRUE(dialog->closeBlocked()) << "inside the limits the nozzle temperature blocks the next close";
    // Back to 410 before Apply, so the committed value is exactly 210: (410 - 32) * 5 / 9.
    enter("lineEdit_print_temperature", "410");
    clickButton("pushButton_apply");
    EXPECT_DOUBLE_EQ(host.profile().print_temperature.value, 210);

    dialog->setTemperatureUnitFtoC();
    EXPECT_EQ(w<QLabel>("label_7")->text(), QString("Nozzle Temperature (") + QChar(0x00B0) + "C)");
}

// Fields are shown rounded: whole degrees, Fahrenheit, six digits or as many
// characters as the field takes. OK without
// a change keeps every stored value exactly, in either unit; what the user
// types is converted.
TEST_F(ProfileSettingDlgValues, OkWithoutChangesKeepsTheProfileByteForByte)
{
    QTemporaryDir dir;
    SliceProfile& p = host.profile();
    // Each value loses something on screen: 207 C is 404.6 F and reads "404", which would convert
    // back to about 206.67; 61 C is 141.8 F and reads "141"; the layer height has more digits than
    // are shown. A commit that read the text back would change all three.
    p.print_temperature.value = 207;
    p.print_bed_temperature.value = 61;
    p.layer_height.value = 0.1234567;
    p.raft_airgap.value = 0.2;
    const QString before = dir.filePath("before.ini");
    const QString after = dir.filePath("after.ini");
    ASSERT_TRUE(p.SaveSliceProfile(before.toUtf8().constData()));

    // Three rounds on the same profile, so a small loss in one round would carry into the next,
    // and both directions of the unit change are covered.
    for (const char* unit : {"F", "C", "F"}) {
        SCOPED_TRACE(unit);
        host.unit = unit;
        open();
        EXPECT_EQ(edit("lineEdit_print_temperature")->text(), host.unit == "F" ? "404" : "207");
        EXPECT_EQ(edit("lineEdit_print_bed_temperature")->text(), host.unit == "F" ? "141" : "61");
        clickButton("pushButton_ok");
        ASSERT_FALSE(dialog->isVisible());
        ASSERT_TRUE(p.SaveSliceProfile(after.toUtf8().constData()));
        EXPECT_EQ(testsupport::readFile(after), testsupport::readFile(before));
        // Compared exactly rather than within a tolerance: the smallest difference would mean the
        // value had gone through its rounded text.
        EXPECT_EQ(p.print_temperature.value, 207);
        EXPECT_EQ(p.print_bed_temperature.value, 61);
        EXPECT_EQ(p.layer_height.value, 0.1234567);
    }

    // Typed in Fahrenheit: converted, and only that field.
    open();
    // The unit is still Fahrenheit from the last round. The two fields left alone must keep their
    // values although the commit covers the whole dialog.
    enter("lineEdit_print_temperature", "410");
    clickButton("pushButton_apply");
    EXPECT_EQ(p.print_temperature.value, 210);
    EXPECT_EQ(p.print_bed_temperature.value, 61);
    EXPECT_EQ(p.layer_height.value, 0.1234567);
    // Typed back to the text it showed at opening: the typed value counts.
    enter("lineEdit_print_temperature", "404");
    clickButton("pushButton_apply");
    // Now about 206.67, not the 207 that was behind the same text at opening. What decides is that
    // the user edited the field, not whether the text differs.
    EXPECT_DOUBLE_EQ(p.print_temperature.value, (404.0 - 32) * 5 / 9);
}

// One row of the advice table: the index in the material list, the field, the text typed and
// whether a hint about the material is expected.
struct AdviceCase {
    int material;
    const char* field;
    const char* typed;
    bool advice;
};

TEST_F(ProfileSettingDlgValues, MaterialAdvice)
{
    open();
    // The rows sit on both sides of each edge, and the edges themselves give no advice. PLA prints
    // at 190 to 210 and ABS at 220 to 240; a bottom layer speed above 30 is too fast for both; the
    // raft gaps may reach 0.5 for PLA and 0.2 for ABS. Material 3, PETG, has no advice in the
    // fields tried.
    const AdviceCase cases[] = {
        {0, "lineEdit_print_temperature", "189", true},  {0, "lineEdit_print_temperature", "190", false},
        {0, "lineEdit_print_temperature", "210", false}, {0, "lineEdit_print_temperature", "211", true},
        {1, "lineEdit_print_temperature", "219", true},  {1, "lineEdit_print_temperature", "220", false},
        {1, "lineEdit_print_temperature", "240", false}, {1, "lineEdit_print_temperature", "241", true},
        {0, "lineEdit_bottom_layer_speed", "30", false}, {0, "lineEdit_bottom_layer_speed", "30.5", true},
        {1, "lineEdit_bottom_layer_speed", "30.5", true}, {0, "lineEdit_raft_airgap_all", "0.5", false},
        {0, "lineEdit_raft_airgap_all", "0.51", true},   {1, "lineEdit_raft_airgap_all", "0.2", false},
        {1, "lineEdit_raft_airgap_all", "0.21", true},   {0, "lineEdit_raft_airgap", "0.51", true},
        {1, "lineEdit_raft_airgap", "0.21", true},       {3, "lineEdit_raft_airgap", "0.9", false},
        {3, "lineEdit_print_temperature", "150", false},
    };
    for (const AdviceCase& c : cases) {
        // The switch comes first because it refills the fields and brings the new material's
        // limits, which would undo the wide limits set below.
        w<QComboBox>("comboBox_Material")->setCurrentIndex(c.material);
        // Wide limits so only the advice speaks.
        host.profile().print_temperature.min = 100;
        host.profile().print_temperature.max = 300;
        host.profile().bottom_layer_speed.min = 1;
        host.profile().bottom_layer_speed.max = 100;
        host.profile().raft_airgap_all.min = 0.01;
        host.profile().raft_airgap_all.max = 1;
        host.profile().raft_airgap.min = 0.01;
        host.profile().raft_airgap.max = 1;
        // Leaving the previous field checks it again: only this field's check counts.
        edit(c.field)->setFocus();
        presenter.messages.clear();
        enter(c.field, c.typed);
        // The nozzle temperature has a message of its own; the speed and both raft gaps share the
        // other.
        const QString expected = QLatin1String(c.field) == "lineEdit_print_temperature" ? "SettingMsgB" : "SettingMsgC";
        EXPECT_EQ(presenter.ids(), c.advice ? QStringList{expected} : QStringList{})
            << c.field << " " << c.typed << " material " << c.material;
    }
}

TEST_F(ProfileSettingDlgValues, OpeningShowsTheProfileNotTheMaterialDefaults)
{
    open();
    clickButton("pushButton_cancel");
    ASSERT_FALSE(dialog->isVisible());

    // Values that differ from ABS's defaults, such as 245 against 240, so a refill from the
    // material while opening could not go unnoticed.
    host.profile().filament_material.value = 1;
    host.profile().print_temperature.value = 245;
    host.profile().fill_density.value = 33;
    host.profile().filament_flow.value = 97;
    open();
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->currentText(), "ABS");
    EXPECT_EQ(edit("lineEdit_print_temperature")->text(), "245");
    EXPECT_EQ(edit("lineEdit_fill_density")->text(), "33");
    EXPECT_EQ(edit("lineEdit_filament_flow")->text(), "97");
    EXPECT_DOUBLE_EQ(host.profile().print_temperature.max, 260) << "the limits are ABS's now";
    // Filling the fields and moving the material list while opening must not count as an edit by
    // the user.
    EXPECT_FALSE(w<QPushButton>("pushButton_apply")->isEnabled());
    clickButton("pushButton_ok");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_DOUBLE_EQ(host.profile().print_temperature.value, 245);
    EXPECT_DOUBLE_EQ(host.profile().fill_density.value, 33);
    EXPECT_EQ(host.profile().filament_material.value, 1);

    // The user's own switch still refills from the new material.
    host.profile().filament_material.value = 3;
    // Loading moves the list to PETG first, so that choosing ABS afterwards is a real change. This
    // time the field shows ABS's default 240, not the 245 in the profile.
    dialog->LoadSettingValue();
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->currentText(), "PETG");
    w<QComboBox>("comboBox_Material")->setCurrentIndex(1);
    EXPECT_EQ(edit("lineEdit_print_temperature")->text(), "240");
}

TEST_F(ProfileSettingDlgValues, ComboValueWithoutItemShowsNoneAndKeepsItsCell)
{
    // Neither number has an entry in its list. The list then stands at -1, and a commit must leave
    // the cell alone instead of writing that index into the profile.
    host.profile().support.value = 7;
    host.profile().retraction_combing.value = -3;
    open();
    EXPECT_EQ(w<QComboBox>("comboBox_support")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("comboBox_retraction_combing")->currentIndex(), -1);
    clickButton("pushButton_ok");
    EXPECT_EQ(host.profile().support.value, 7);
    EXPECT_EQ(host.profile().retraction_combing.value, -3);
}

TEST_F(ProfileSettingDlgValues, NoHeatedBedStaysZeroInFahrenheit)
{
    useShippedPrinter("KV521");
    ASSERT_FALSE(host.machine().has_heated_bed.value);
    host.unit = "F";
    // 60 C would read as 140 F, and a converted 0 C as 32. Without a heated bed the field shows a
    // plain 0 in either unit, and OK replaces the stored 60 with 0.
    host.profile().print_bed_temperature.value = 60;
    open();
    EXPECT_EQ(edit("lineEdit_print_bed_temperature")->text(), "0");
    EXPECT_FALSE(edit("lineEdit_print_bed_temperature")->isEnabled());
    EXPECT_FALSE(w<QLabel>("label_8")->isEnabled());
    clickButton("pushButton_ok");
    EXPECT_EQ(host.profile().print_bed_temperature.value, 0);
}

// The material switch shows the new material's bed temperature also in the
// disabled field of a printer without heated bed; the profile keeps its 0.
TEST_F(ProfileSettingDlgValues, MaterialSwitchShowsTheBedDefaultAlsoWhenDisabled)
{
    // `pla` and `abs` are the texts expected after switching to that material, in the row's unit:
    // 60 C is 140 F and 100 C is 212 F.
    struct Case {
        const char* unit;
        bool heated;
        const char* pla;
        const char* abs;
    };
    // KV520's defaults: 60 C for PLA, 100 C for ABS.
    for (const Case& c : {Case{"C", false, "60", "100"}, Case{"F", false, "140", "212"},
                          Case{"C", true, "60", "100"}}) {
        SCOPED_TRACE(std::string(c.unit) + (c.heated ? " heated" : " unheated"));
        host.unit = c.unit;
        // Only the machine's flag is changed, so the material defaults stay those of the KV520 in
        // every row.
        host.machine().has_heated_bed.value = c.heated;
        // Each row ends with ABS committed, so the starting material and bed temperature are set
        // again.
        host.profile().filament_material.value = 0;
        host.profile().print_bed_temperature.value = 60;
        if (c.unit == std::string("F"))
            dialog->setTemperatureUnitCtoF();
        open();
        QLineEdit* bed = edit("lineEdit_print_bed_temperature");
        EXPECT_EQ(bed->isEnabled(), c.heated);
        // At opening a bed that cannot heat shows 0 although the profile holds 60; the default
        // appears only after a switch.
        EXPECT_EQ(bed->text(), c.heated ? QString("60") : QString("0"));
        w<QComboBox>("comboBox_Material")->setCurrentIndex(1);
        EXPECT_EQ(bed->text(), c.abs);
        EXPECT_EQ(bed->isEnabled(), c.heated);
        if (!c.heated)
            saveShot(dialog.get(), QStringLiteral("material_switch_no_heated_bed_%1").arg(c.unit));
        w<QComboBox>("comboBox_Material")->setCurrentIndex(0);
        EXPECT_EQ(bed->text(), c.pla);
        // Ends on ABS, so that OK commits a material other than the one the row began with.
        w<QComboBox>("comboBox_Material")->setCurrentIndex(1);
        clickButton("pushButton_ok");
        ASSERT_FALSE(dialog->isVisible());
        EXPECT_EQ(host.profile().filament_material.value, 1);
        // The disabled field still shows ABS's default, but the commit goes by the machine: 100
        // with a heated bed, 0 without.
        EXPECT_DOUBLE_EQ(host.profile().print_bed_temperature.value, c.heated ? 100.0 : 0.0);
        // All rows use the same dialog object, so its labels go back to Celsius for the next one.
        if (c.unit == std::string("F"))
            dialog->setTemperatureUnitFtoC();
    }
}

TEST_F(ProfileSettingDlgValues, AdhesionSwitch)
{
    open();
    auto* adhesion = w<QComboBox>("comboBox_platform_adhesion");
    // Set straight in the profile so that the clearing can be seen. Unlike typed values, this one
    // changes with the switch itself, before any commit.
    host.profile().raft_temperature_control.value = true;
    adhesion->setCurrentIndex(1);
    EXPECT_EQ(edit("lineEdit_layer0_width_factor")->text(), "200");
    EXPECT_FALSE(host.profile().raft_temperature_control.value) << "cleared in the profile at once";
    EXPECT_FALSE(w<QCheckBox>("checkBox_raft_temperature_control")->isEnabled());
    ASSERT_EQ(presenter.ids(), QStringList{"SettingMsgH"});
    EXPECT_EQ(presenter.sizes.back(), QSize(500, 180));

    // Raft on KV520 with PLA: the default width, control enabled and unchecked.
    adhesion->setCurrentIndex(2);
    EXPECT_EQ(edit("lineEdit_layer0_width_factor")->text(), "100");
    EXPECT_TRUE(w<QCheckBox>("checkBox_raft_temperature_control")->isEnabled());
    EXPECT_FALSE(w<QCheckBox>("checkBox_raft_temperature_control")->isChecked());
    // Still the one message from before: changing to raft adds none.
    EXPECT_EQ(presenter.messages.size(), 1u);

    // The model is looked up at the moment of the switch, without reopening: raft now gives 120
    // instead of 100. Index 0 is chosen in between because a combo box signals nothing when its
    // index stays the same.
    host.model = "KV521";
    adhesion->setCurrentIndex(0);
    adhesion->setCurrentIndex(2);
    EXPECT_EQ(edit("lineEdit_layer0_width_factor")->text(), "120");
}

// The dialog is reused after Escape. If opening connected its signals a second time, one switch
// would give the message twice.
TEST_F(ProfileSettingDlgValues, EscapeThenReopenRunsTheSwitchOnce)
{
    open();
    windowinput::keyThroughWindow(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    open();
    presenter.messages.clear();
    w<QComboBox>("comboBox_platform_adhesion")->setCurrentIndex(1);
    EXPECT_EQ(presenter.count("SettingMsgH"), 1);
}

TEST_F(ProfileSettingDlgValues, OpeningWithBrimWarnsAfterShowing)
{
    // The warning for brim is due at opening too, not only when the user switches to it. The probe
    // notes whether the dialog was already visible when the message came, then passes the message
    // on to be recorded.
    host.profile().platform_adhesion.value = 1;
    bool visibleAtMessage = false;
    struct Probe : SizedRecordingPresenter {
        ProfileSettingDlg* dlg = nullptr;
        bool* visible = nullptr;
        MessageAnswer present(QWidget* p, const MessageRequest& r) override
        {
            *visible = dlg->isVisible();
            return SizedRecordingPresenter::present(p, r);
        }
    } probe;
    probe.dlg = dialog.get();
    probe.visible = &visibleAtMessage;
    open();
    EXPECT_EQ(probe.ids(), QStringList{"SettingMsgH"});
    EXPECT_TRUE(visibleAtMessage);
    EXPECT_FALSE(w<QCheckBox>("checkBox_raft_temperature_control")->isEnabled());
}

TEST_F(ProfileSettingDlgValues, PrinterModelLocksAndUnlocks)
{
    host.profile().filament_material.value = 1;
    // The profile holds ABS, but this model locks the material list and shows PLA, index 0,
    // whatever the profile says.
    host.model = "KV521";
    open();
    EXPECT_FALSE(w<QGroupBox>("groupBox_cool")->isEnabled());
    EXPECT_FALSE(w<QComboBox>("comboBox_Material")->isEnabled());
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->currentIndex(), 0);
    clickButton("pushButton_cancel");

    // The same dialog object opens again, so opening has to enable what the previous model had
    // disabled.
    host.model = "KV630";
    open();
    EXPECT_TRUE(w<QGroupBox>("groupBox_cool")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("comboBox_Material")->isEnabled());
}

// After the second press the profile holds the clamped 0.4, not the 9 that was typed.
TEST_F(ProfileSettingDlgValues, OkOnAnOutOfRangeFieldStaysOpenOnce)
{
    open();
    pressTwiceOverAnOutOfRangeField("pushButton_ok");
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.4);
}

// Cancel ends the edit first as well, so it too stays open once; then it drops the clamped value
// and the profile keeps 0.2.
TEST_F(ProfileSettingDlgValues, CancelOnAnOutOfRangeFieldStaysOpenOnce)
{
    open();
    pressTwiceOverAnOutOfRangeField("pushButton_cancel");
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.2);
}

TEST_F(ProfileSettingDlgValues, EditEndsWhenTheTabChanges)
{
    open();
    QLineEdit* e = edit("lineEdit_layer_height");
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, "0.01");
    // Changing the page takes the focus from the field, which ends the edit like Return does: 0.01
    // rises to the limit of 0.05.
    w<QTabWidget>("tabWidget")->setCurrentIndex(2);
    EXPECT_EQ(e->text(), "0.05");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgD"});
}

// `host.calls` lists, in order, what a commit asks of the main window. That depends on the view,
// on whether a value changed and on whether a model is selected.
TEST_F(ProfileSettingDlgValues, CommitByViewMode)
{
    host.view = 1;
    host.thin = true;
    open();
    clickButton("pushButton_ok");
    EXPECT_EQ(host.calls, QStringList{"Thin_Overhang 0 2"}) << "unchanged: no slice, the warnings again";

    host.calls.clear();
    host.raftShort = true;
    open();
    enter("lineEdit_wall_thickness", "1.2");
    clickButton("pushButton_ok");
    // The order counts: the changed wall thickness is sliced first, and the two warnings then
    // judge the new result.
    EXPECT_EQ(host.calls, (QStringList{"Slice", "RaftPathLength", "Thin_Overhang 0 2"}));

    host.calls.clear();
    host.view = 2;
    open();
    clickButton("pushButton_ok");
    EXPECT_EQ(host.calls, QStringList{"EditSupport"});

    host.calls.clear();
    host.view = 0;
    host.models = true;
    open();
    clickButton("pushButton_apply");
    EXPECT_TRUE(host.calls.isEmpty()) << "no model selected";
    // With a model selected the commit checks that model's range; this view neither slices nor
    // repeats the warnings.
    host.selected = true;
    dialog->SaveSettingValue();
    EXPECT_EQ(host.calls, QStringList{"checkSelectedModelRange"});
}

TEST_F(ProfileSettingDlgValues, NozzleSizeChangeNotice)
{
    open();
    // The notice compares with the nozzle size from before the edits, not with the last text: 0.6
    // brings it and holds back the next close, while going back to 0.4 brings nothing.
    EXPECT_EQ(enter("lineEdit_nozzle_size", "0.6"), "0.6");
    EXPECT_EQ(presenter.ids(), QStringList{"SettingMsgA"});
    EXPECT_TRUE(dialog->closeBlocked());
    presenter.messages.clear();
    EXPECT_EQ(enter("lineEdit_nozzle_size", "0.4"), "0.4");
    EXPECT_TRUE(presenter.messages.empty());
    // One entry can bring two messages: first the notice of the change, then the one for the upper
    // limit, as 5 is cut to 0.8.
    EXPECT_EQ(enter("lineEdit_nozzle_size", "5"), "0.8");
    EXPECT_EQ(presenter.ids(), (QStringList{"SettingMsgA", "SettingMsgE"}));
}

// Return and Shift+Escape leave the dialog open. Plain Escape closes it even in the middle of an
// out-of-range edit: no check, no message, and the 9 never reaches the profile.
TEST_F(ProfileSettingDlgValues, ReturnDoesNotCloseEscapeSkipsTheCheck)
{
    open();
    windowinput::keyThroughWindow(dialog.get(), Qt::Key_Return);
    windowinput::keyThroughWindow(dialog.get(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(dialog->isVisible());
    QLineEdit* e = edit("lineEdit_layer_height");
    e->setFocus();
    e->selectAll();
    windowinput::typeThroughWindow(e, QStringLiteral("9"));
    windowinput::keyThroughWindow(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.2);
}

TEST_F(ProfileSettingDlgValues, OpensCentredAndDragsByTheBody)
{
    // Away from the screen's corner, so that a dialog placed without regard to the main window
    // would miss the expected centre.
    host.move(100, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
    open();
    // The halves are whole numbers rounded down one by one; halving the difference of the widths
    // instead could be off by a pixel.
    EXPECT_EQ(dialog->pos().x(), host.pos().x() + host.width() / 2 - dialog->width() / 2);
    EXPECT_EQ(dialog->pos().y(), host.pos().y() + host.height() / 2 - dialog->height() / 2);

    QWidget* body = w<QWidget>("label_7");
    const QPoint start = dialog->pos();
    // The press goes to a label inside the dialog, as when a user grabs the body anywhere. The
    // moves below go to the dialog itself, so the pressed point is also needed in the dialog's
    // coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(body->mapToGlobal(QPoint(10, 10))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body, &press);
    const QPoint pressInDialog = body->mapTo(dialog.get(), QPoint(10, 10));
    const QPoint target = dialog->mapToGlobal(pressInDialog) + QPoint(30, 20);
    // A move names no button of its own but lists the left one as held, which is how Qt reports
    // dragging.
    QMouseEvent moveEvent(QEvent::MouseMove, QPointF(dialog->mapFromGlobal(target)), QPointF(target), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &moveEvent);
    // The pressed point stays under the pointer, so the dialog moves by the same 30 and 20 pixels
    // as the pointer did.
    EXPECT_EQ(dialog->pos(), target - pressInDialog);
    EXPECT_NE(dialog->pos(), start);

    // A leap of 501 pixels in a single move is ignored and the dialog stays where it is, while the
    // short step above was followed.
    const QPoint far = dialog->mapToGlobal(pressInDialog) + QPoint(501, 0);
    QMouseEvent jump(QEvent::MouseMove, QPointF(dialog->mapFromGlobal(far)), QPointF(far), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    const QPoint before = dialog->pos();
    QApplication::sendEvent(dialog.get(), &jump);
    EXPECT_EQ(dialog->pos(), before);
}

TEST_F(ProfileSettingDlgValues, CancelKeepsTheProfile)
{
    open();
    // Two typed fields and a check box are changed; none may reach the profile, and reopening must
    // show the stored values, not the abandoned ones.
    enter("lineEdit_layer_height", "0.3");
    enter("lineEdit_wall_thickness", "1.2");
    w<QCheckBox>("checkBox_solid_top")->setChecked(false);
    clickButton("pushButton_cancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_DOUBLE_EQ(host.profile().layer_height.value, 0.2);
    EXPECT_DOUBLE_EQ(host.profile().wall_thickness.value, 0.8);
    EXPECT_TRUE(host.profile().solid_top.value);
    open();
    EXPECT_EQ(edit("lineEdit_layer_height")->text(), "0.2");
    EXPECT_TRUE(w<QCheckBox>("checkBox_solid_top")->isChecked());
}

TEST_F(ProfileSettingDlgValues, LanguageChangeKeepsUnitsAndSelection)
{
    QTranslator korean;
    ASSERT_TRUE(korean.load(testsupport::binDir() + "/languages/morvap_ko.qm"));
    dialog->setTemperatureUnitFtoC();
    // Chosen before the language change, because giving the list its new texts must not lose the
    // selected entry.
    w<QComboBox>("comboBox_support")->setCurrentIndex(1);
    QCoreApplication::installTranslator(&korean);
    dialog->reUI();
    // The expected texts are fetched while the Korean translator is installed and kept as plain
    // strings, so they stay valid after it is removed.
    auto ko = [](const char* source) { return QCoreApplication::translate("ProfileSettingDlg", source); };
    const QString title = ko("Advance Mode"), layer = ko("Layer Height (mm)"), nozzle = ko("Nozzle Temperature"),
                  touching = ko("Touching Buildplate"), basic = ko("Basic");
    QCoreApplication::removeTranslator(&korean);
    // translate() returns its source text when nothing is found. Without this check, a catalogue
    // lacking the entries would let the comparisons below pass with English on both sides.
    ASSERT_NE(layer, "Layer Height (mm)") << "the Korean catalogue has the form's texts";

    EXPECT_EQ(dialog->windowTitle(), title);
    EXPECT_EQ(w<QLabel>("label")->text(), layer);
    // The form's text carries no unit, so the unit chosen earlier has to be added again after the
    // label is translated.
    EXPECT_EQ(w<QLabel>("label_7")->text(), nozzle + " (" + QChar(0x00B0) + "C)");
    EXPECT_EQ(w<QComboBox>("comboBox_support")->currentIndex(), 1);
    EXPECT_EQ(w<QComboBox>("comboBox_support")->currentText(), touching);
    EXPECT_EQ(w<QTabWidget>("tabWidget")->tabText(0), basic);
    EXPECT_NE(edit("lineEdit_layer_height")->toolTip(), "layer_height_tooltip") << "the id's text is shown";
    EXPECT_TRUE(w<QCheckBox>("checkBox_solid_top")->text().isEmpty());
}
