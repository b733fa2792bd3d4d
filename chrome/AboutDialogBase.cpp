// The skinned about dialog: background picture, logo, link, version and
// rights lines, caption buttons, OK, rounded corners and dragging.
#include "AboutDialogBase.h"

#include <memory>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/datetime.h>
#include <wx/hyperlink.h>
#include <wx/region.h>
#include <wx/settings.h>

#include "BigButton.h"
#include "CaptionButton.h"
#include "DomainOption.h"
#include "Paths.h"
#include "SkBitmapButton.h"
#include "SkHyperLinkCtrl.h"
#include "SkStaticBitmap.h"
#include "SkStaticText.h"
#include "SkWordButton.h"
#include "SkinPicture.h"
#include "WindowShape.h"

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialogBase, wxDialog);

namespace {
enum { kCloseId = 2 };
constexpr int kLogoSize = 80;
// Rows of the dialog picture: the caption band with its accent line ends at
// 36, the button strip starts at 236; the content sits between them.
constexpr int kLogoTop = 52;
constexpr int kVersionTop = 144;
constexpr int kButtonStripTop = 236;
constexpr int kButtonRightMargin = 20;
}  // namespace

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
    // Only a close button: a dialog has nothing to minimise, and minimising
    // the main window from here would hide the window that owns the dialog.
    const int width = GetSize().GetWidth();
    MakeCaptionButton(this, background_, kCloseId, "image/titlebar/close_normal.png", "image/titlebar/close_hover.png",
                      "image/titlebar/close_pressed.png", width - 4, 2);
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
    logo->Create(this, wxID_ANY, *logo_, wxPoint(0, kLogoTop));
    logo->SetParentBackground(background_);
    logo->Move((width - logo_->GetWidth()) / 2, kLogoTop);

    auto *version = new SkStaticText;
    version->Create(this, wxID_ANY, GetProductName() + " " + GetProductVersion());
    version->SetParentBackground(background_);
    version->SetForegroundColour(*wxBLACK);
    version->Move((width - version->GetSize().GetWidth()) / 2, kVersionTop);

    auto *rights = new SkStaticText;
    rights->Create(this, wxID_ANY, RightsLine(wxDateTime::Now().GetYear(), GetCompanyName()));
    rights->SetParentBackground(background_);
    rights->SetForegroundColour(*wxBLACK);
    const int rightsTop = kVersionTop + version->GetSize().GetHeight() + 6;
    rights->Move((width - rights->GetSize().GetWidth()) / 2, rightsTop);

    const DomainOption *options = GetDomainOption();
    const wxString page = options ? options->downloadPage : wxString();
    if (!page.empty()) {
        auto *link = new SkHyperLinkCtrl;
        link->Create(this, wxID_ANY, page, page, wxDefaultPosition, wxDefaultSize,
                     wxBORDER_NONE | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT);
        link->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Underlined());
        link->SetSize(link->GetBestSize());
        link->SetParentBackground(background_);
        link->Move((width - link->GetSize().GetWidth()) / 2, rightsTop + rights->GetSize().GetHeight() + 14);
    }
}

SkWordButton *AboutDialogBase::MakeStripButton(wxWindowID id, const wxString &label, bool main)
{
    auto *button = new SkWordButton;
    button->Create(this, id);
    if (background_) {
        if (main)
            DressBigButton(*button, *background_);
        else
            DressPlainButton(*button, *background_);
    }
    SetBigButtonLabel(*button, label);
    return button;
}

void AboutDialogBase::CreateOkButton()
{
    // The theme's big button, right-aligned and centred in the button strip.
    const wxSize size = GetSize();
    okButton_ = MakeStripButton(wxID_OK, _("OK"), true);
    const wxSize button = okButton_->GetSize();
    okButton_->Move(size.GetWidth() - button.GetWidth() - kButtonRightMargin,
                    kButtonStripTop + (size.GetHeight() - kButtonStripTop - button.GetHeight()) / 2);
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

void AboutDialogBase::OnCharHook(wxKeyEvent &event)
{
    // The theme's buttons take no keyboard focus; the keys act for them as a
    // dialog's default and cancel buttons would.
    int id = wxID_NONE;
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE: id = GetEscapeId() == wxID_ANY ? wxID_CLOSE : GetEscapeId(); break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: id = GetAffirmativeId(); break;
    default: event.Skip(); return;
    }
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(this);
    ProcessWindowEvent(click);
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

// clang-format off
wxBEGIN_EVENT_TABLE(AboutDialogBase, wxDialog)
    EVT_BUTTON(kCloseId, AboutDialogBase::OnEndModal)
    EVT_BUTTON(wxID_CLOSE, AboutDialogBase::OnEndModal)
    EVT_BUTTON(wxID_OK, AboutDialogBase::OnEndModal)
    EVT_CHAR_HOOK(AboutDialogBase::OnCharHook)
    EVT_LEFT_DOWN(AboutDialogBase::OnDragStart)
    EVT_LEFT_UP(AboutDialogBase::OnDragEnd)
    EVT_MOTION(AboutDialogBase::OnDragMove)
    EVT_MOUSE_CAPTURE_LOST(AboutDialogBase::OnCaptureLost)
wxEND_EVENT_TABLE()
