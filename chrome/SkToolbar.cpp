// The toolbar band of the main window.
#include "SkToolbar.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "DomainOption.h"
#include "FaceValues.h"
#include "Paths.h"
#include "SkBottomWordButton.h"
#include "SkinPicture.h"

#include "WebPage.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkToolbar, wxControl);

namespace {
// The event table and the buttons made in Create share these ids; a click reaches its handler
// through them.
enum { kHelpId = 2, kHomeId = 3 };
constexpr int kPictureSize = 48;
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SkToolbar, wxControl)
    EVT_PAINT(SkToolbar::OnPaint)
    EVT_BUTTON(kHomeId, SkToolbar::OnHome)
    EVT_BUTTON(kHelpId, SkToolbar::OnHelp)
wxEND_EVENT_TABLE()
// clang-format on

SkToolbar::~SkToolbar()
{
    delete background_;
    delete programPicture_;
}

// The background is stored before anything can fail, so the destructor frees it even when Create
// returns false. Without a valid picture the band starts with size zero until LayOut supplies one.
bool SkToolbar::Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos)
{
    background_ = background;
    const wxSize size = background_ && background_->IsOk() ? background_->GetSize() : wxSize();
    if (!wxControl::Create(parent, 2003, pos, size, wxBORDER_NONE, wxDefaultValidator, wxControlNameStr))
        return false;

    wxImage logo = LoadSkinBitmap("application/application.png").ConvertToImage();
    // An empty bitmap stands in for a picture that did not load, and OnPaint leaves it out.
    programPicture_ = logo.IsOk() ? new wxBitmap(logo.Scale(kPictureSize, kPictureSize, wxIMAGE_QUALITY_HIGH))
                                  : new wxBitmap;
    backgroundWidth_ = size.GetWidth();
    backgroundHeight_ = size.GetHeight();

    // The theme's rectangle is not used as a button size: x and y place "Home", while the height
    // serves as the label gap of both buttons.
    const FaceRect r = FaceAt("/face/toolwindow/home-button");
    auto makeButton = [&](int id, const wxPoint &at, const char *normal, const char *current, const char *pressed) {
        auto *button = new SkBottomWordButton;
        button->Create(this, id, at);
        button->SetPictures(LoadSkinBitmap(normal), 0, 0, LoadSkinBitmap(current), LoadSkinBitmap(pressed));
        if (background_)
            button->SetParentBackground(*background_);
        button->SetLabelGap(r.height);
        return button;
    };
    homeButton_ = makeButton(kHomeId, wxPoint(r.x, r.y), "image/toolbar/home-normal.png",
                             "image/toolbar/home-current.png", "image/toolbar/home-pressed.png");
    helpButton_ = makeButton(kHelpId, wxPoint(r.x + homeButton_->GetSize().GetWidth(), r.y),
                             "image/toolbar/help-normal.png", "image/toolbar/help-current.png",
                             "image/toolbar/help-pressed.png");

    // Bound before ApplyLabels, so that a size change brought by the first labels already places
    // the buttons.
    helpButton_->Bind(wxEVT_SIZE, &SkToolbar::OnHelpButtonSize, this);
    ApplyLabels();
    return true;
}

// "Home" is labelled before "Help", so when a new size of "Help" triggers PlaceButtons, the width
// of "Home" is already up to date.
void SkToolbar::ApplyLabels()
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(FaceFontSize("/face/toolwindow/home-button/font"));
    const wxColour colour = FaceColourAt("/face/toolwindow/home-button/colour");
    homeButton_->SetLabel(_("Home"), font);
    homeButton_->SetForegroundColour(colour);
    helpButton_->SetLabel(_("Help"), font);
    helpButton_->SetForegroundColour(colour);
}

void SkToolbar::OnHelpButtonSize(wxSizeEvent &event)
{
    // Lets the button's own size handling run as well.
    event.Skip();
    PlaceButtons();
}

// Needs a successful Create, because it uses both buttons. The old background is deleted at once,
// so the caller must pass a new bitmap, never the one already held. With a null or invalid one the
// band keeps its size and its buttons stay where they are.
void SkToolbar::LayOut(wxBitmap *background)
{
    delete background_;
    background_ = background;
    if (!background_ || !background_->IsOk())
        return;
    backgroundWidth_ = background_->GetWidth();
    backgroundHeight_ = background_->GetHeight();
    // The size must be set before PlaceButtons, which reads the band's width back from the window.
    SetSize(backgroundWidth_, backgroundHeight_);
    homeButton_->SetParentBackground(*background_);
    helpButton_->SetParentBackground(*background_);
    PlaceButtons();
    Refresh(false);
}

void SkToolbar::PlaceButtons()
{
    if (!homeButton_ || !helpButton_)
        return;
    const int width = GetSize().GetWidth();
    const FaceRect at = FaceAt("/face/toolwindow/home-button");
    // The extra width over the theme's own band moves the buttons right; a narrower band gives 0,
    // not a negative shift. For a theme band of 800 with "Home" at 600, a band of 1000 puts it at
    // 800.
    const int grow = std::max(0, width - FaceAt("/face/toolwindow").width);
    const wxRect home = homeButton_->GetRect();
    const wxRect help = helpButton_->GetRect();
    // If both buttons do not fit from there, they are set back from the right end with 2 pixels to
    // spare. In a band of 1000 with widths 90 and 120, 800 + 90 + 120 + 2 is too much, so "Home"
    // goes to 788 and "Help" to 878.
    int homeX = at.x + grow;
    if (homeX + home.width + help.width + 2 > width)
        homeX = width - help.width - 2 - home.width;
    homeButton_->Move(homeX, at.y);
    helpButton_->Move(homeX + home.width, at.y);
}

wxString SkToolbar::ProductLine(const wxString &company, const wxString &product)
{
    if (!company.empty() && product.Contains(company))
        return product.Mid(company.length() + 1);
    return product;
}

// Draws from the back to the front: background, program picture, then the two text lines, whose
// transparent background mode lets the picture show through. The program picture is centred by
// height, so a band 80 high puts it at y 16.
void SkToolbar::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0, false);
    if (programPicture_ && programPicture_->IsOk())
        dc.DrawBitmap(*programPicture_, 20, (backgroundHeight_ - kPictureSize) / 2, false);

    const wxString company = GetCompanyName();
    const wxString product = ProductLine(company, GetProductName());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(FaceColourAt("/face/toolwindow/textcolour"));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetPointSize(FaceFontSize("/face/toolwindow/titlefont"));
    dc.SetFont(font);
    dc.DrawText(company, 100, 8);
    // Measured while the smaller title font is still set. The product line then starts 8 pixels
    // below the company line: 8 + h + 8.
    const int h = dc.GetTextExtent(company).GetHeight();
    font.SetPointSize(20);
    dc.SetFont(font);
    dc.DrawText(product, 100, h + 16);
}

// "Home" leads to the download page of the domain options; without options the click does nothing.
void SkToolbar::OnHome(wxCommandEvent &)
{
    if (const DomainOption *options = GetDomainOption())
        OpenWebPage(this, options->downloadPage);
}

void SkToolbar::OnHelp(wxCommandEvent &)
{
    if (const DomainOption *options = GetDomainOption())
        OpenWebPage(this, options->helpPage);
}
