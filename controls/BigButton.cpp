// The theme's big text buttons, dressed from the face's entries.
#include "BigButton.h"

#include <wx/settings.h>

#include "FaceValues.h"
#include "SkWordButton.h"
#include "SkinPicture.h"

namespace {

// Dresses a button from one style name and one crop name: Dress builds the picture names from the
// first and the face paths from the second, and both public dressers are thin calls to it. The
// label is set separately by SetBigButtonLabel, which starts from the system's default GUI font.
void Dress(SkWordButton &button, const wxBitmap &parentBackground, const char *style, const char *crop)
{
    const wxString face = wxString("/face/base-button/") + crop;
    const FaceRect cut = FaceAt(face.c_str());
    const wxString base = wxString("image/base/") + style;
    // Style "big" loads big-normal.png, big-current.png and big-pressed.png from image/base/; of
    // the cut, just x and width are handed on.
    button.SetPictures(LoadSkinBitmap(base + "-normal.png"), cut.x, cut.width, LoadSkinBitmap(base + "-current.png"),
                       LoadSkinBitmap(base + "-pressed.png"));
    button.SetParentBackground(parentBackground);
    button.SetForegroundColour(FaceColourAt((face + "/colour").c_str()));
    // The entry is read as a rectangle, of which the y alone counts.
    button.SetLabelOffsetY(FaceAt((face + "/offsety").c_str()).y);
}

}  // namespace

void DressBigButton(SkWordButton &button, const wxBitmap &parentBackground)
{
    Dress(button, parentBackground, "big", "big-button-crop");
}

void DressPlainButton(SkWordButton &button, const wxBitmap &parentBackground)
{
    Dress(button, parentBackground, "plain", "plain-button-crop");
}

void SetBigButtonLabel(SkWordButton &button, const wxString &label)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(FaceFontSize("/face/base-button/big-button-crop/font"));
    button.SetLabel(label, font);
}
