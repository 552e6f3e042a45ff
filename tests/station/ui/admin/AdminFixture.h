/*
 * Gives each administration test fresh folders, a log and a settings record, and lets it script
 * the answers to dialogs before the code that opens them runs. A derived SetUp calls this one
 * first, because the paths are empty until then. A test queues its answers, starts an action on
 * Session(), and then compares the runner's messages, the log file and the settings with what it
 * expects.
 */
#pragma once
// An administration session on its own temporary data root: the real application log, a settings
// record, and a scripted modal runner that fills dialogs and presses their buttons.

#include "admin/AdminSession.h"
#include "log/AppLog.h"
#include "settings/BinaryArchive.h"
#include "settings/QueltSettings.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class AdminFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        configFolder = root + "QUELT_Config/";
        ASSERT_TRUE(EnsureDirectoryExists(configFolder));
        log = std::make_unique<AppLog>(root);
    }

    // Built anew on each call, so a test that changes configFolder or replaces the log must do so
    // before it asks for the session.
    AdminSession Session() { return AdminSession{settings, configFolder, SettingsPath(), log.get()}; }
    QString SettingsPath() const { return configFolder + "QUELT Settings.queltbin"; }
    QString MainLog() const { return root + "log.csv"; }

    // The Entry item of every log row.
    QStringList LogEntries() const {
        TextFileContainer file;
        QStringList entries;
        if (!file.LoadFromFile(MainLog(), TextFileContainer::LineMode::CsvRecords))
            return entries;
        for (const QString& line : file.Lines()) {
            QStringList items;
            StringHelper::GetCSVItems(line, items);
            entries << items.value(2);
        }
        return entries;
    }
    QString LogText() const {
        QString text;
        ReadTextFile(MainLog(), text);
        return text;
    }

    // Two records are the same when they store the same file body, member by member.
    static ::testing::AssertionResult Same(const QueltSettings& a, const QueltSettings& b) {
        // Works on a copy, so the caller's record stays as it is whatever Serialize does.
        auto image = [](QueltSettings s) {
            BinaryArchive ar;
            s.Serialize(ar);
            return ar.Image();
        };
        if (image(a) == image(b))
            return ::testing::AssertionSuccess();
        QStringList da, db;
        a.DumpToLines(da);
        b.DumpToLines(db);
        return ::testing::AssertionFailure() << "records differ:\n"
                                             << da.join("\n").toStdString() << "\n---\n"
                                             << db.join("\n").toStdString();
    }

    // A child of another type counts as missing too. The failure is recorded but the test goes on,
    // so callers must check for null.
    template <class T = QWidget> static T* Find(QDialog& dialog, const QString& name) {
        T* child = dialog.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << "no control " << name.toStdString() << " in "
                                  << dialog.windowTitle().toStdString();
        return child;
    }
    static void Type(QDialog& dialog, const QString& edit, const QString& text) {
        if (auto* e = Find<QLineEdit>(dialog, edit))
            e->setText(text);
    }
    // A dialog that is still open reports result 0, which equals QDialog::Rejected. Tests use this
    // to see that pressing OK did not accept.
    static int Press(QDialog& dialog, const QString& button) {
        if (auto* b = Find<QAbstractButton>(dialog, button))
            b->click();
        return dialog.result();
    }
    // Queues a dialog that is answered by pressing `button`, after `fill` ran.
    void QueueDialog(const QString& button, std::function<void(QDialog&)> fill = {}) {
        // Captured by value, because the script runs after this function has returned.
        runner.QueueDialog([button, fill](QDialog& d) {
            if (fill)
                fill(d);
            return Press(d, button);
        });
    }
    void QueueLogin(const QString& password) {
        QueueDialog("okButton", [password](QDialog& d) { Type(d, "passwordEdit", password); });
    }

    // Declared before the log, so the log is destroyed first and the folder is removed after it.
    QTemporaryDir dir;
    QString root, configFolder;
    std::unique_ptr<AppLog> log;
    QueltSettings settings;
    ScriptedModalRunner runner;
};
