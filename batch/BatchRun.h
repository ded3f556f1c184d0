#pragma once
// The harvest of quarnel: the window's harvest run without the window and its waits.
#include "batch/BatchOptions.h"

// Harvests every folder, writes the fragments, prints the summary on standard output and
// the completion message on standard error. Throws TBatchFailure.
void RunBatchHarvest(const TBatchOptions& options);
