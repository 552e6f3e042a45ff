/*
 * Stacks the thickness map, the history switch and three text lines in one column. The panel
 * itself writes only the saved-report text; the other widgets are handed out through accessors for
 * their owner to fill and connect.
 */
#include "widgets/ResultsPanel.h"

#include "results/SavedReport.h"
#include "widgets/ThicknessMapView.h"
#include "zel/ZelWindows.h"

#include "trend/PartAgainstHistory.h"

#include <QCheckBox>
#include <QVBoxLayout>

ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent), map(new ThicknessMapView(this)),
      historySwitch(new QCheckBox(
          QStringLiteral("Against the last %1 parts").arg(PartAgainstHistory::kRecentParts), this)),
      historyText(new ElidingLabel(this, Qt::ElideRight)),
      decisionText(new ElidingLabel(this, Qt::ElideRight)),
      savedText(new ElidingLabel(this, Qt::ElideMiddle)) {
    historySwitch->setObjectName(QStringLiteral("againstHistory"));
    historyText->setObjectName(QStringLiteral("historyNote"));
    // The history line starts hidden and takes no room in the layout until it is shown.
    historyText->hide();
    decisionText->setObjectName(QStringLiteral("notDecidable"));
    savedText->setObjectName(QStringLiteral("savedReport"));
    savedText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    savedText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Only the map has a stretch factor, so it takes the spare height when the panel grows.
    layout->addWidget(map, 1);
    layout->addWidget(historySwitch);
    layout->addWidget(historyText);
    layout->addWidget(decisionText);
    layout->addWidget(savedText);
}

// Replaces the earlier text with the report's lines, one below the other in a single label.
void ResultsPanel::ShowSaved(const SavedReport& saved) {
    savedText->setText(saved.Lines().join(u'\n'));
}
