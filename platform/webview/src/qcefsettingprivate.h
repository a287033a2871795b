#pragma once

// The settings' side that only the layer itself reads.

// Calls the download move hook of QCefSetting, when a test set one.
void qcefDownloadMoveStep(const char *step);
