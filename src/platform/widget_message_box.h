#pragma once

// Makes ShowMessage show real, modal QMessageBoxes.
void InstallWidgetMessageBoxes();
