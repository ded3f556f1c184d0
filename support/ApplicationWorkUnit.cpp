// Placeholder until the colour scheme and the window store land.
#include "support/ApplicationWorkUnit.h"

void ApplyColourScheme(TForm*) {}
