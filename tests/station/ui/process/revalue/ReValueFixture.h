#pragma once
// A revaluation plan for job PN / S1 / T7 on the simulator's demo tool, with the analysis stand-in
// where the station looks for the analysis program, the measurement plans on the server and a part job file
// whose T1/T2 and surface points lie where the simulator truly has them.

#include "StandinOnPath.h"
#include "StepsFixture.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "process/ToolReValue.h"
#include "zel/ZelText.h"

#include <QFile>
#include <memory>

class ReValueFixture : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        standin = std::make_unique<StandinOnPath>(TESSALY_STANDIN_EXE);
        for (const char* plan :
             {"TY Data Extraction.mp", "TY Part Registration.mp", "settings.txt", "PlanarFitProfile.tyfit"})
            Write(PlansFolder() + plan, {"# plan"});
        Write(PartFolder() + "PN_Template.tyjob", JobLines());
        BuildPlan(true);
        reValue = context->toolReValue.get();
        context->instrumentToPart = scene.instrumentToTool;
        runner.messages.clear(); // no settings file: the defaults, after their message
    }
    void TearDown() override {
        StepsFixture::TearDown();
        standin.reset();
    }

    QString PartFolder() const { return root + "Part_Templates/PN/"; }
    QString PlansFolder() const { return root + "TY Measurement Plans/"; }
    QString WorkFolder() const { return root + "QUELT_TY_MP/"; }

    static void Write(const QString& path, const QStringList& lines) {
        ASSERT_TRUE(EnsureDirectoryExists(path.left(path.lastIndexOf('/'))));
        ASSERT_TRUE(TextFileContainer(lines).SaveToFile(path)) << path.toStdString();
    }
    static QStringList Read(const QString& path) {
        TextFileContainer file;
        return file.LoadFromFile(path) ? file.Lines() : QStringList();
    }
    static QString Row(const QString& kind, const QString& name, const Vector& v) {
        QStringList items{name};
        v.GetAsStrings(items, true);
        if (!kind.isEmpty())
            items.prepend(kind);
        return StringHelper::SetCSVItemsIntoRow(items);
    }

    // Model points: four T1/T2 targets, three tool-surface points with their normals.
    std::vector<std::pair<QString, Vector>> Brackets() const {
        return {
            {"T1-A", {-30, -10, 3}}, {"T1-B", {-30, 10, 3}}, {"T2-A", {30, -10, 3}}, {"T2-B", {30, 10, 3.5}}};
    }
    std::vector<std::pair<QString, Vector>> Surface() const {
        return {{"SA1", scene.tool.PointAt(-20, 0)},
                {"SA2", scene.tool.PointAt(0, 5)},
                {"SA3", scene.tool.PointAt(15, -5)}};
    }
    QStringList JobLines() const {
        QStringList lines;
        for (const auto& [name, p] : Brackets())
            lines << Row("T", name, p);
        for (const auto& [name, p] : Surface()) {
            QStringList items{"S", name};
            p.GetAsStrings(items, true);
            scene.tool.Normal(p.x, p.y).GetAsStrings(items, true);
            lines << StringHelper::SetCSVItemsIntoRow(items);
        }
        return lines;
    }

    // Every point of the three measuring steps measured where the model has it (instrument frame),
    // as if the steps had run.
    void MeasureEverythingAtTheModel() {
        const Transform toInstrument = !context->instrumentToPart;
        auto* balls = context->StepAs<ProcLocate>(reValue->ballStep);
        for (int i = 0; i < balls->points.GetSize(); ++i) {
            balls->points.GetAt(i)->measured = toInstrument * balls->points.GetAt(i)->nominal;
            balls->points.GetAt(i)->status = LocPoint::kMeasured;
        }
        auto* brackets = context->StepAs<ProcLocate>(reValue->bracketStep);
        for (int i = 0; i < brackets->points.GetSize(); ++i) {
            brackets->points.GetAt(i)->measured = toInstrument * brackets->points.GetAt(i)->nominal;
            brackets->points.GetAt(i)->status = LocPoint::kMeasured;
        }
        auto* surface = context->StepAs<ProcScan>(reValue->surfaceStep);
        for (int i = 0; i < surface->points.GetSize(); ++i)
            surface->points.GetAt(i)->status = true; // measured where the nominal is
    }

    ToolReValue* reValue = nullptr;
    std::unique_ptr<StandinOnPath> standin;
};
