#pragma once
// What the chart's key, menu and mouse commands share: the status texts
// written straight onto the chart (ChartStatusText.h), the redraw that
// follows the kind of chart shown, the settings save and the list shown
// after a list command.
#include "chart/ChartStatusText.h"

// A leg chart draws its leg(s) again; any other chart is drawn.
void RedrawByKind();
// Saves the settings record; a failure is shown and the command goes on.
void ChartSettingsSave();
// Shows the current list after a list command, on its first stock when the
// position no longer lies in the list.
void ChartListShow();
