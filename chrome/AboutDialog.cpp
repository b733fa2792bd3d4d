// The about box that the settings menu shows; all behaviour is the base's.
#include "AboutDialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialog, AboutDialogBase);
