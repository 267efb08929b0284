#pragma once
// The spread chart's commands at start: each command family adds its
// commands to the chart's command table (SayaChartCmd.h), then the chart's
// own navigator keys are bound. The window's registration calls this.
void RegisterSayaChartCommands();
