// The about box that the settings menu shows.
#ifndef ABOUT_DIALOG_H
#define ABOUT_DIALOG_H

#include "AboutDialogBase.h"

class AboutDialog : public AboutDialogBase {
public:
    AboutDialog() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(AboutDialog);
};

#endif
