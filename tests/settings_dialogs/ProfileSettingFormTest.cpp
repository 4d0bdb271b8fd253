// The advanced dialog's form: names, limits, tab chain and tool-tips are what
// the field check and the translations rely on.
#include "ProfileDialogFixture.h"
#include "common/Shots.h"

#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <set>

namespace {

// Checks the advanced dialog and its .ui source against fixed names, counts, limits and tool-tip
// ids. One table of object names drives the tab-order test twice: first against the form's XML,
// then against the live focus chain, where its last entry, label_12, is dropped. The order of the
// table is therefore part of the check, and a control added to the form's tab chain needs an entry
// at the same position as well as new counts. The last test opens the dialog and grabs its pages
// one after the other.
const char* const kTabChain[] = {
    "lineEdit_layer_height", "lineEdit_wall_thickness", "checkBox_retraction_enable", "lineEdit_solid_layer_thickness",
    "lineEdit_fill_density", "comboBox_support", "comboBox_platform_adhesion", "lineEdit_print_speed",
    "lineEdit_print_temperature", "lineEdit_print_bed_temperature", "comboBox_Material", "lineEdit_filament_diameter",
    "lineEdit_filament_flow", "lineEdit_brim_line_count", "lineEdit_nozzle_size", "comboBox_fill_pattern",
    "lineEdit_fill_overlap", "checkBox_solid_top", "checkBox_solid_bottom", "lineEdit_skirt_line_count",
    "lineEdit_skirt_gap", "lineEdit_skirt_minimal_length", "comboBox_support_type", "lineEdit_support_angle",
    "lineEdit_support_fill_rate", "lineEdit_support_xy_distance", "lineEdit_support_z_distance",
    "lineEdit_bottom_thickness", "lineEdit_layer0_width_factor", "lineEdit_travel_speed",
    "lineEdit_bottom_layer_speed", "lineEdit_infill_speed", "lineEdit_solidarea_speed", "lineEdit_inset0_speed",
    "lineEdit_insetx_speed", "lineEdit_cool_min_layer_time", "checkBox_fan_enabled", "lineEdit_fan_full_height",
    "lineEdit_fan_speed", "lineEdit_fan_speed_max", "lineEdit_cool_min_feedrate", "checkBox_cool_head_lift",
    "lineEdit_retraction_speed", "lineEdit_retraction_amount", "lineEdit_retraction_min_travel",
    "lineEdit_retraction_minimal_extrusion", "lineEdit_retraction_hop", "comboBox_retraction_combing",
    "lineEdit_raft_margin", "lineEdit_raft_line_spacing", "lineEdit_raft_base_thickness",
    "lineEdit_raft_base_linewidth", "lineEdit_raft_interface_thickness", "lineEdit_raft_interface_linewidth",
    "lineEdit_raft_airgap_all", "lineEdit_raft_airgap", "lineEdit_raft_surface_layers",
    "lineEdit_raft_surface_thickness", "lineEdit_raft_surface_linewidth", "checkBox_raft_inset",
    "lineEdit_raft_inset_offset", "checkBox_raft_temperature_control", "checkBox_raft_incline",
    "checkBox_simple_mode", "checkBox_fix_horrible_union_all_type_a", "checkBox_fix_horrible_union_all_type_b",
    "checkBox_fix_horrible_use_open_bits", "checkBox_fix_horrible_extensive_stitching", "label_12",
};

// W picks the widget class and the prefix leaves out children with other names. Each comparison
// adds 0 or 1, so a dialog without a match gives 0.
template <typename W>
int namedCount(QWidget* root, const QString& prefix)
{
    int n = 0;
    for (W* w : root->findChildren<W*>())
        n += w->objectName().startsWith(prefix);
    return n;
}

} // namespace

using ProfileSettingForm = ProfileDialogTest;

TEST_F(ProfileSettingForm, ControlsByNameAndSize)
{
    // 49 + 13 + 6 = 68 controls, which together with label_12 make the 69 entries of kTabChain. A
    // new control changes these numbers and the table.
    EXPECT_EQ(namedCount<QLineEdit>(dialog.get(), "lineEdit_"), 49);
    EXPECT_EQ(namedCount<QCheckBox>(dialog.get(), "checkBox_"), 13);
    EXPECT_EQ(namedCount<QComboBox>(dialog.get(), "comboBox_"), 6);
    EXPECT_EQ(dialog->size(), QSize(849, 555));
    EXPECT_EQ(dialog->windowTitle(), "Advance Mode");
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(w<QTabWidget>("tabWidget")->currentIndex(), 0) << "the dialog opens on Basic";
    EXPECT_EQ(w<QTabWidget>("tabWidget")->count(), 4);
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->count(), 5);
    // Indexes start at 0, so this is the fourth of the five materials.
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->itemText(3), "PETG");
}

TEST_F(ProfileSettingForm, LengthLimits)
{
    struct Limit {
        const char* name;
        int length;
    };
    // Ten digits are typed into each field, more than the largest limit here (6), so the limit is
    // what stops the text: lineEdit_print_speed ends up with "123".
    for (Limit l : {Limit{"lineEdit_layer_height", 6}, Limit{"lineEdit_print_speed", 3},
                    Limit{"lineEdit_filament_flow", 4}, Limit{"lineEdit_skirt_minimal_length", 5}}) {
        QLineEdit* e = edit(l.name);
        EXPECT_EQ(e->maxLength(), l.length) << l.name;
        // Text left in the field would use up part of the limit, so it goes before the typing.
        e->clear();
        QTest::keyClicks(e, "1234567890");
        EXPECT_EQ(e->text().size(), l.length) << l.name << ": typing stops at the limit";
    }
}

TEST_F(ProfileSettingForm, TabChainOf69Widgets)
{
    std::set<QString> names;
    for (const char* n : kTabChain)
        names.insert(QLatin1String(n));
    // A set drops duplicates, so 69 names here also prove that the table lists no widget twice.
    ASSERT_EQ(names.size(), 69u);

    // The form lists all 69 in its tab chain, the focus sink last.
    QFile form(qEnvironmentVariable("TEST_SOURCE_DIR") + "/settings_dialogs/ProfileSettingDlg.ui");
    // The path comes from TEST_SOURCE_DIR; without that variable the file is not found and the
    // test stops here.
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QStringList tabstops;
    QXmlStreamReader xml(&form);
    // atEnd() also turns true after a parse error, so a malformed form ends the loop instead of
    // hanging it.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("tabstop"))
            tabstops << xml.readElementText();
    QStringList expected;
    for (const char* n : kTabChain)
        expected << QLatin1String(n);
    // List comparison covers the order as well as the names.
    EXPECT_EQ(tabstops, expected);

    // At run time the 68 controls follow in that order; the sink, which takes
    // no focus, is never reached by Tab.
    expected.removeLast();
    QStringList seen;
    QWidget* start = edit("lineEdit_layer_height");
    QWidget* cur = start;
    // The focus chain is a ring, so the walk ends when it is back at its start. The test comes
    // after the body because cur equals start on entry.
    do {
        // The chain also holds labels, pages and other widgets; names filters these out, and the
        // second condition keeps the first position of each control.
        if (names.count(cur->objectName()) && !seen.contains(cur->objectName()))
            seen << cur->objectName();
        cur = cur->nextInFocusChain();
    } while (cur != start);
    // names still holds the sink, and nextInFocusChain() returns widgets whatever their focus
    // policy, so the sink can turn up in seen although Tab skips it.
    seen.removeAll("label_12");
    EXPECT_EQ(seen, expected);

    // Buttons and the tab widget never take the focus; the sink takes none by itself.
    for (const char* n : {"pushButton_ok", "pushButton_cancel", "pushButton_apply"})
        EXPECT_EQ(w<QWidget>(n)->focusPolicy(), Qt::NoFocus) << n;
    EXPECT_EQ(w<QWidget>("tabWidget")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w<QWidget>("label_12")->focusPolicy(), Qt::NoFocus);
}

TEST_F(ProfileSettingForm, ToolTipIds)
{
    // The id for this setting sits on its label, label_14, and not on the box. It is one of the
    // two controls without a tool-tip; checkBox_raft_incline is the other.
    EXPECT_TRUE(w<QComboBox>("comboBox_fill_pattern")->toolTip().isEmpty());
    EXPECT_EQ(w<QLabel>("label_14")->toolTip(), "fill_pattern_tooltip");
    EXPECT_TRUE(w<QLabel>("label_raft_incline")->toolTip().isEmpty());
    EXPECT_TRUE(w<QCheckBox>("checkBox_raft_incline")->toolTip().isEmpty());
    EXPECT_EQ(edit("lineEdit_layer_height")->toolTip(), "layer_height_tooltip");
    EXPECT_EQ(w<QLabel>("label")->toolTip(), "layer_height_tooltip");
    EXPECT_EQ(w<QCheckBox>("checkBox_raft_temperature_control")->toolTip(), "Temp_Control_tooltip");
    EXPECT_EQ(w<QComboBox>("comboBox_Material")->toolTip(), "material_tooltip");
    // Every other control carries an id ending in "_tooltip".
    int withTip = 0;
    for (QWidget* c : dialog->findChildren<QWidget*>()) {
        const QString n = c->objectName();
        if (n.startsWith("lineEdit_") || n.startsWith("checkBox_") || n.startsWith("comboBox_"))
            withTip += c->toolTip().endsWith("_tooltip");
    }
    // 68 named controls less the two without a tool-tip.
    EXPECT_EQ(withTip, 66);
}

// Under Xvfb; the four pages are saved to be looked at.
TEST_F(ProfileSettingForm, FourPagesRender)
{
    dialog->setTemperatureUnitFtoC();
    open();
    auto* tabs = w<QTabWidget>("tabWidget");
    // The page count of 4 is checked in ControlsByNameAndSize; a new tab has to be added in both
    // places.
    for (int page = 0; page < 4; ++page) {
        tabs->setCurrentIndex(page);
        // Lets the page change be laid out and painted before the grab.
        QApplication::processEvents();
        const QPixmap shot = dialog->grab();
        EXPECT_EQ(shot.size(), dialog->size());
        EXPECT_TRUE(testsupport::saveShot(shot, QStringLiteral("profile_page_%1").arg(page), "settings"));
    }
    // 829 is 20 less than the opening width of 849, so the window may become a little narrower but
    // not much.
    EXPECT_GE(dialog->minimumSizeHint().width(), 829) << "the frame's minimum keeps the window from shrinking";
}
