#pragma once
// A throw-away work folder holding the two plans, with helpers to write its input files and read
// back the stand-in's answers the way the station reads them.

#include "StandinRuns.h"
#include "ZelGeometry.h"
#include "ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StandinWorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Write(Standin::kExtractionPlan, "");
        Write(Standin::kRegistrationPlan, "");
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void Write(const QString& name, const QString& text) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Every line of an answer file split into CSV items; empty when the file is missing.
    QList<QStringList> ReadRows(const QString& name) const {
        QList<QStringList> rows;
        TextFileContainer file;
        if (!file.LoadFromFile(Path(name)))
            return rows;
        for (const QString& line : file.Lines()) {
            QStringList items;
            StringHelper::GetCSVItems(line, items);
            rows.append(items);
        }
        return rows;
    }

    Standin::Outcome RunPlan(const QString& plan,
                             const QString& job = QStringLiteral("QP-7_Template.tyjob")) {
        return Standin::Run({QStringLiteral("/MP"), Path(plan), job}, dir.path());
    }

    QTemporaryDir dir;
};
