// The title bar of the borderless main window.
#include "TitleWindow.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "AboutDialog.h"
#include "CaptionButton.h"
#include "DomainOption.h"
#include "Events.h"
#include "SkBitmapButton.h"
#include "SkinPicture.h"
#include "SubmenuClick.h"
#include "UpdateCheck.h"

#include "WebPage.h"

wxIMPLEMENT_DYNAMIC_CLASS(TitleWindow, wxControl);

namespace {
// Fixed window and menu ids; the event table is keyed on them.
enum {
    // The menu ids share one event table with the language items, whose ids are wxLanguage values,
    // so a new id here must differ from those in kLanguageIds.
    kCloseId = 1,
    kMinimizeId = 2,
    kSettingsId = 5,
    kHelpMenuId = 235,
    kSupportMenuId = 238,
    kUpdateMenuId = 239,
};
}  // namespace

// wxLanguage values of this toolkit version, in the menu's order.
const int TitleWindow::kLanguageIds[kLanguageCount] = {
    wxLANGUAGE_CHINESE_SIMPLIFIED,
    wxLANGUAGE_CHINESE_TRADITIONAL,
    wxLANGUAGE_GERMAN,
    wxLANGUAGE_ENGLISH,
    wxLANGUAGE_FRENCH,
    wxLANGUAGE_ITALIAN,
    wxLANGUAGE_JAPANESE,
};

// Each language is named in itself, so these texts are never translated.
const char *const TitleWindow::kLanguageNames[kLanguageCount] = {
    "中文简体", "中文繁体", "Deutsch", "English", "Français", "Italiano", "日本語",
};

// clang-format off
wxBEGIN_EVENT_TABLE(TitleWindow, wxControl)
    EVT_PAINT(TitleWindow::OnPaint)
    EVT_BUTTON(kCloseId, TitleWindow::OnCloseButton)
    EVT_BUTTON(kMinimizeId, TitleWindow::OnMinimizeButton)
    EVT_BUTTON(kSettingsId, TitleWindow::OnSettingsButton)
    EVT_MENU(kHelpMenuId, TitleWindow::OnMenuCommand)
    EVT_MENU(kSupportMenuId, TitleWindow::OnMenuCommand)
    EVT_MENU(kUpdateMenuId, TitleWindow::OnMenuCommand)
    EVT_MENU(wxID_ABOUT, TitleWindow::OnMenuCommand)
    EVT_MENU(wxLANGUAGE_CHINESE_SIMPLIFIED, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_CHINESE_TRADITIONAL, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_GERMAN, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_ENGLISH, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_FRENCH, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_ITALIAN, TitleWindow::OnLanguage)
    EVT_MENU(wxLANGUAGE_JAPANESE, TitleWindow::OnLanguage)
    EVT_LEFT_DOWN(TitleWindow::OnLeftDown)
    EVT_MOTION(TitleWindow::OnMotion)
    EVT_LEFT_UP(TitleWindow::OnLeftUp)
    EVT_LEFT_DCLICK(TitleWindow::OnLeftDClick)
    EVT_MOUSE_CAPTURE_LOST(TitleWindow::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

TitleWindow::~TitleWindow()
{
    delete background_;
}

// Takes over the background and keeps it even if the control cannot be created; the destructor
// frees it. The height comes from the picture and is 0 without a valid one.
bool TitleWindow::Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos)
{
    background_ = background;
    if (!wxControl::Create(parent, 2001, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, wxControlNameStr))
        return false;
    const int height = background_ && background_->IsOk() ? background_->GetHeight() : 0;
    // As wide as the whole display, so the bar still covers a window that is made wider later. The
    // buttons are therefore placed by the parent's width, not by the bar's.
    SetSize(wxGetDisplaySize().GetWidth(), height);

    const int parentWidth = parent->GetSize().GetWidth();
    auto makeButton = [&](int id, const char *normal, const char *hover, const char *pressed, int rightEdge) {
        return MakeCaptionButton(this, background_, id, normal, hover, pressed, rightEdge, 0);
    };
    closeButton_ = makeButton(kCloseId, "image/titlebar/close_normal.png", "image/titlebar/close_hover.png",
                              "image/titlebar/close_pressed.png", parentWidth);
    // Each button is placed from the left edge of the one before it, so the order of creation
    // matters. In a parent 800 wide with buttons 30 wide, close is at 770, minimise at 739 and
    // settings at 708.
    minimizeButton_ = makeButton(kMinimizeId, "image/titlebar/minimize_normal.png", "image/titlebar/minimize_hover.png",
                                 "image/titlebar/minimize_pressed.png", closeButton_->GetPosition().x - 1);
    settingsButton_ = makeButton(kSettingsId, "image/titlebar/setting-normal.png", "image/titlebar/setting-current.png",
                                 "image/titlebar/setting-pressed.png", minimizeButton_->GetPosition().x - 1);
    return true;
}

// Needs the three buttons, so Create must have succeeded. The old background is deleted first:
// pass a new bitmap, not the one already held. With a null or invalid one the bar keeps at least
// its present width; the height stays as it was in either case.
void TitleWindow::LayOut(wxBitmap *background)
{
    delete background_;
    background_ = background;
    const int width = background_ && background_->IsOk() ? background_->GetWidth() : GetSize().x;
    const int right = GetParent()->GetClientSize().x;
    SetSize(std::max(width, right), GetSize().y);
    int edge = right;
    // The list runs from right to left, and edge carries the next button's right edge, one pixel
    // clear of its neighbour. With a client width of 1000 and buttons 30 wide they land at 970,
    // 939 and 908.
    for (SkBitmapButton *button : {closeButton_, minimizeButton_, settingsButton_}) {
        button->Move(edge - button->GetSize().x, button->GetPosition().y);
        edge = button->GetPosition().x - 1;
    }
    Refresh(false);
}

void TitleWindow::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    if (background_ && background_->IsOk())
        dc.DrawBitmap(*background_, 0, 0, false);
}

// The close event is queued, not handled on the spot, so the window is not torn down while its own
// child's click handler is still running. QueueEvent takes ownership of the event, which is why it
// is made with new and not deleted here.
void TitleWindow::OnCloseButton(wxCommandEvent &)
{
    if (wxWindow *top = wxTheApp->GetTopWindow()) {
        auto *close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, 0);
        close->SetEventObject(top);
        top->GetEventHandler()->QueueEvent(close);
    }
}

void TitleWindow::OnMinimizeButton(wxCommandEvent &)
{
    if (auto *top = dynamic_cast<wxTopLevelWindow *>(wxTheApp->GetTopWindow()))
        top->Iconize(true);
}

// The caller owns the returned menu; the language submenu belongs to that menu once it is
// appended.
wxMenu *TitleWindow::BuildSettingsMenu() const
{
    auto *menu = new wxMenu;
    menu->Append(kHelpMenuId, _("Help"));
    auto *languages = new wxMenu;
    for (int i = 0; i < kLanguageCount; ++i) {
        // The item's id is the wxLanguage value itself, so OnLanguage needs no table to turn a
        // choice back into a language. A language added to the arrays also needs its own line in
        // the event table.
        wxMenuItem *item = languages->AppendCheckItem(kLanguageIds[i], wxString::FromUTF8(kLanguageNames[i]));
        item->Check(kLanguageIds[i] == currentLanguage);
    }
    OpenSubmenuOnClick(menu->AppendSubMenu(languages, _("Language")));
    menu->AppendSeparator();
    menu->Append(kSupportMenuId, _("Support"));
    menu->AppendSeparator();
    menu->Append(kUpdateMenuId, _("Check for Updates"));
    menu->AppendSeparator();
    menu->Append(wxID_ABOUT, _("About"));
    return menu;
}

void TitleWindow::OnSettingsButton(wxCommandEvent &)
{
    // PopupMenu does not take ownership, and it returns only when the menu has closed, so the menu
    // can be freed at the end of this method. Its commands come to this window and so to the event
    // table above.
    std::unique_ptr<wxMenu> menu(BuildSettingsMenu());
    PopupMenu(menu.get());
}

// Handles the entries other than the languages. The two web pages come from the domain options;
// without options those entries do nothing.
void TitleWindow::OnMenuCommand(wxCommandEvent &event)
{
    const DomainOption *options = GetDomainOption();
    switch (event.GetId()) {
    case kHelpMenuId:
        if (options)
            OpenWebPage(this, options->helpPage);
        break;
    case kSupportMenuId:
        if (options)
            OpenWebPage(this, options->supportPage);
        break;
    case kUpdateMenuId:
        // The main frame tells the user what the check found.
        CheckForUpdate(wxTheApp->GetTopWindow());
        break;
    case wxID_ABOUT: {
        // The dialog takes ownership of the picture, so it is not deleted here. Its size is read
        // before it is handed over.
        wxBitmap *picture = LoadSkinPicture("image/dialog/dialog_bg.png");
        const wxSize size = picture->IsOk() ? picture->GetSize() : wxSize(0, 0);
        auto *dialog = new AboutDialog;
        dialog->Create(picture, wxTheApp->GetTopWindow(), wxID_ANY, _("About"), wxDefaultPosition, size,
                       wxBORDER_NONE | wxFRAME_SHAPED);
        dialog->CentreOnParent(wxBOTH);
        dialog->ShowModal();
        // ShowModal returns when the user closes the dialog, but the window still exists until it
        // is destroyed.
        dialog->Destroy();
        break;
    }
    default: break;
    }
}

// Stores the choice first, so the next settings menu ticks it, then tells the top window through a
// queued event with the language in its integer. The change is thus handled after this menu
// command has returned.
void TitleWindow::OnLanguage(wxCommandEvent &event)
{
    currentLanguage = event.GetId();
    if (wxWindow *top = wxTheApp->GetTopWindow()) {
        auto *changed = new wxCommandEvent(EVT_LANGUAGE_CHANGED, top->GetId());
        changed->SetInt(event.GetId());
        top->GetEventHandler()->QueueEvent(changed);
    }
}

// Starts a window drag. The capture keeps motion events coming when the pointer leaves the bar.
// The offset from the window's corner stays fixed during the drag: a press at (540, 310) on a
// window at (500, 300) gives (40, 10).
void TitleWindow::OnLeftDown(wxMouseEvent &event)
{
    if (!HasCapture())
        CaptureMouse();
    const wxPoint pointer = ClientToScreen(event.GetPosition());
    wxWindow *top = wxTheApp->GetTopWindow();
    const wxPoint origin = top ? top->GetPosition() : wxPoint();
    dragOffsetX_ = pointer.x - origin.x;
    dragOffsetY_ = pointer.y - origin.y;
}

void TitleWindow::OnMotion(wxMouseEvent &event)
{
    // HasCapture ties the motion to a press on this bar; a button held down from elsewhere, or a
    // drag whose capture was lost, moves nothing.
    if (!event.Dragging() || !event.LeftIsDown() || !HasCapture())
        return;
    // Converted to screen coordinates anew each time, because the bar moves along with the window.
    // With the offset (40, 10), a pointer at (640, 330) puts the window at (600, 320).
    const wxPoint pointer = ClientToScreen(event.GetPosition());
    if (wxWindow *top = wxTheApp->GetTopWindow())
        top->Move(pointer.x - dragOffsetX_, pointer.y - dragOffsetY_);
}

void TitleWindow::OnLeftUp(wxMouseEvent &)
{
    if (HasCapture())
        ReleaseMouse();
}

void TitleWindow::OnLeftDClick(wxMouseEvent &)
{
    // Ends a drag that the presses may have begun, so that pointer motion does not move the window
    // while it changes size.
    if (HasCapture())
        ReleaseMouse();
    if (auto *top = dynamic_cast<wxTopLevelWindow *>(wxGetTopLevelParent(this)))
        top->Maximize(!top->IsMaximized());
}

// The handler has to exist although it is empty: the toolkit expects a window that captures the
// mouse to handle this event.
void TitleWindow::OnCaptureLost(wxMouseCaptureLostEvent &)
{
    // The toolkit took the capture away (a menu, another window); the drag ends.
}
