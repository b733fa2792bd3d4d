// The skinned about dialog: background picture, logo, link, version and
// rights lines, caption buttons, OK, rounded corners and dragging.
#include "AboutDialogBase.h"

#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/datetime.h>
#include <wx/hyperlink.h>
#include <wx/region.h>
#include <wx/settings.h>

#include "CaptionButton.h"
#include "DomainOption.h"
#include "Paths.h"
#include "SkBitmapButton.h"
#include "SkHyperLinkCtrl.h"
#include "SkStaticBitmap.h"
#include "WindowShape.h"
#include "SkStaticText.h"
#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialogBase, wxDialog);

namespace {
enum { kCloseId = 2, kMinimizeId = 3 };
constexpr int kLogoSize = 80;
}  // namespace

wxBEGIN_EVENT_TABLE(AboutDialogBase, wxDialog) EVT_BUTTON(kCloseId, AboutDialogBase::OnEndModal)
    EVT_BUTTON(wxID_CLOSE, AboutDialogBase::OnEndModal) EVT_BUTTON(wxID_OK, AboutDialogBase::OnEndModal)
        EVT_BUTTON(kMinimizeId, AboutDialogBase::OnMinimize) EVT_LEFT_DOWN(AboutDialogBase::OnDragStart)
            EVT_LEFT_UP(AboutDialogBase::OnDragEnd) EVT_MOTION(AboutDialogBase::OnDragMove)
                EVT_MOUSE_CAPTURE_LOST(AboutDialogBase::OnCaptureLost) wxEND_EVENT_TABLE()

                    AboutDialogBase::~AboutDialogBase()
{
    delete logo_;
    delete background_;
}

bool AboutDialogBase::Create(wxBitmap *background, wxWindow *parent, wxWindowID id, const wxString &title,
                             const wxPoint &pos, const wxSize &size, long style)
{
    if (!wxDialog::Create(parent, id, title, pos, size, style, wxDialogNameStr)) {
        delete background;
        return false;
    }
    if (background) {
        background_ = background;
        Bind(wxEVT_PAINT, &AboutDialogBase::OnPaint, this);
    }
    wxImage logo = LoadSkinBitmap("application/application.png").ConvertToImage();
    logo_ = logo.IsOk() ? new wxBitmap(logo.Scale(kLogoSize, kLogoSize, wxIMAGE_QUALITY_HIGH)) : new wxBitmap;

    CreateCaptionButtons();
    CreateContent();
    CreateOkButton();
    ApplyRoundedShape(size.GetWidth(), size.GetHeight());
    CentreOnParent(wxBOTH);
    return true;
}

void AboutDialogBase::CreateCaptionButtons()
{
    const int width = GetSize().GetWidth();
    auto makeButton = [&](int id, const char *normal, const char *hover, const char *pressed, int rightEdge) {
        return MakeCaptionButton(this, background_, id, normal, hover, pressed, rightEdge, 2);
    };
    SkBitmapButton *close = makeButton(kCloseId, "image/titlebar/close_normal.png", "image/titlebar/close_hover.png",
                                       "image/titlebar/close_pressed.png", width - 4);
    makeButton(kMinimizeId, "image/titlebar/minimize_normal.png", "image/titlebar/minimize_hover.png",
               "image/titlebar/minimize_pressed.png", close->GetPosition().x - 1);
}

wxString AboutDialogBase::RightsLine(int year, const wxString &company)
{
    // The key holds a non-ASCII sign, so it is made from UTF-8 explicitly
    // rather than through the C library's current locale.
    // TRANSLATORS: %d is the year, %s the maker's name
    const wxString english = wxString::FromUTF8(wxTRANSLATE("Copyright © %d %s. All rights reserved."));
    wxString line = wxGetTranslation(english);
    // The translation is a format of our own catalogue; a broken one must not
    // read arguments that are not there, so fall back to the English form.
    if (line.Freq('%') != 2 || !line.Contains("%d") || !line.Contains("%s"))
        line = english;
    return wxString::Format(line, year, company);
}

void AboutDialogBase::CreateContent()
{
    const int width = GetSize().GetWidth();

    auto *logo = new SkStaticBitmap;
    logo->Create(this, wxID_ANY, *logo_, wxPoint(0, 36));
    logo->SetParentBackground(background_);
    logo->Move((width - logo_->GetWidth()) / 2, 36);

    const DomainOption *options = GetDomainOption();
    const wxString page = options ? options->downloadPage : wxString();
    if (!page.empty()) {
        auto *link = new SkHyperLinkCtrl;
        link->Create(this, wxID_ANY, page, page, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_NONE | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT);
        link->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Underlined());
        link->SetSize(link->GetBestSize());
        link->SetParentBackground(background_);
        link->Move((width - link->GetSize().GetWidth()) / 2, 190);
    }

    auto *version = new SkStaticText;
    version->Create(this, wxID_ANY, GetProductName() + " " + GetProductVersion());
    version->SetParentBackground(background_);
    version->SetForegroundColour(*wxBLACK);
    version->Move((width - version->GetSize().GetWidth()) / 2, 120);

    auto *rights = new SkStaticText;
    rights->Create(this, wxID_ANY, RightsLine(wxDateTime::Now().GetYear(), GetCompanyName()));
    rights->SetParentBackground(background_);
    rights->SetForegroundColour(*wxBLACK);
    rights->Move((width - rights->GetSize().GetWidth()) / 2, 120 + version->GetSize().GetHeight() + 8);
}

void AboutDialogBase::CreateOkButton()
{
    const wxSize size = GetSize();
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(10);
    okButton_ = new wxButton(this, wxID_OK, _("Ok"));
    okButton_->SetFont(font);
    wxSize extent = okButton_->GetTextExtent(okButton_->GetLabel()) + wxSize(16, 8);
    // GTK buttons carry padding of their own; never cut the label.
    extent.IncTo(okButton_->GetBestSize());
    okButton_->SetSize(size.GetWidth() - extent.GetWidth() - 20, size.GetHeight() - extent.GetHeight() - 40,
                       extent.GetWidth(), extent.GetHeight());
}

void AboutDialogBase::ApplyRoundedShape(int width, int height)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (width <= 0 || height <= 0)
        return;
    SetShape(RoundedWindowRegion(width, height, 8));
}

void AboutDialogBase::OnPaint(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(this);
    PaintBackground(dc);
    PaintTitle(dc);
}

void AboutDialogBase::PaintBackground(wxDC &dc)
{
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0, false);
}

void AboutDialogBase::PaintTitle(wxDC &dc)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetPointSize(10);
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetTitle(), 20, 6);
}

void AboutDialogBase::OnEndModal(wxCommandEvent &)
{
    if (IsModal())
        EndModal(0);
}

void AboutDialogBase::OnMinimize(wxCommandEvent &)
{
    if (auto *top = dynamic_cast<wxTopLevelWindow *>(wxTheApp->GetTopWindow()))
        top->Iconize(true);
}

void AboutDialogBase::OnDragStart(wxMouseEvent &event)
{
    if (!HasCapture())
        CaptureMouse();
    dragOffset_ = ClientToScreen(event.GetPosition()) - GetPosition();
}

void AboutDialogBase::OnDragMove(wxMouseEvent &event)
{
    if (!event.Dragging() || !event.LeftIsDown() || !HasCapture())
        return;
    Move(ClientToScreen(event.GetPosition()) - dragOffset_);
}

void AboutDialogBase::OnDragEnd(wxMouseEvent &)
{
    if (HasCapture())
        ReleaseMouse();
}

void AboutDialogBase::OnCaptureLost(wxMouseCaptureLostEvent &) {}
