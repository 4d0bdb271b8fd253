#pragma once
// A fake window over the shipped KV520 profiles with the advanced dialog as its
// child, a recording presenter and helpers that type into fields as a user does.
#include "FakeProfileHost.h"

#include "common/RecordingPresenter.h"
#include "common/TestSupport.h"
#include "settings_dialogs/ProfileActions.h"
#include "settings_dialogs/ProfileSettingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{" << l.join(", ").toStdString() << "}";
}

class ScriptedChooser : public ProfileFileChooser {
public:
    QString openFileName(QWidget*, const QString& caption, const QString& filter) override
    {
        captions << caption << filter;
        return answer;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& filter) override
    {
        captions << caption << filter;
        return answer;
    }
    QString answer;
    QStringList captions;
};

class ProfileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.folder = shippedFolder("KV520");
        useShippedPrinter("KV520");
        ASSERT_TRUE(host.profile().SetProfileDataDefault((host.folder + "profile_setting_value_PLA.ini").toUtf8().constData()));
        host.profile().SetSliceProfileFromDefaultAll();
        makeDialog();
    }

    static QString shippedFolder(const QString& model) { return testsupport::binDir() + "/profile/" + model + "/"; }

    void useShippedPrinter(const QString& model)
    {
        host.model = model;
        host.folder = shippedFolder(model);
        ASSERT_TRUE(host.machine().LoadMachineProfile((host.folder + "machine_setting_value.ini").toUtf8().constData()));
    }

    void makeDialog()
    {
        dialog = std::make_unique<ProfileSettingDlg>(host, host, Qt::WindowFlags());
        actions = std::make_unique<ProfileActions>(host, *dialog, chooser);
    }

    // Opens the dialog the way the window does and waits until it takes input.
    void open()
    {
        actions->ViewProfileSettingDlg();
        dialog->activateWindow();
        // Generous: a loaded machine can take seconds to hand a new window the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 60000));
    }

    template <typename W>
    W* w(const char* name) const
    {
        W* widget = dialog->findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* edit(const char* name) const { return w<QLineEdit>(name); }

    // Replaces a field's text by typing and ends the edit with Return.
    QString enter(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        return e->text();
    }

    void clickButton(const char* name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }

    FakeProfileHost host;
    SizedRecordingPresenter presenter;
    ScriptedChooser chooser;
    std::unique_ptr<ProfileSettingDlg> dialog;
    std::unique_ptr<ProfileActions> actions;
};
