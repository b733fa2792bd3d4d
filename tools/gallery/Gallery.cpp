// Gallery of the skinned controls: the recovery screen as the program shows
// it, and a sheet with every control in every state, for looking at the theme.
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "FaceDescription.h"
#include "LvGrid.h"
#include "SkBitmapButton.h"
#include "SkBottomWordButton.h"
#include "SkCheckBox.h"
#include "SkHyperLinkCtrl.h"
#include "SkKindMessageWindow.h"
#include "SkPdfItemGridCellRenderer.h"
#include "ItemGridTable.h"
#include "KindTable.h"
#include "SkCheckTextCellRenderer.h"
#include "SkPhotoCheckCellRender.h"
#include "SkTextCellRenderer.h"
#include "SkStaticBitmap.h"
#include "SkStaticText.h"
#include "SkTreeCtrl.h"
#include "SkWordButton.h"
#include "SkinPicture.h"

namespace {

// The tree's icons, one per category in RecoveryKind order.
std::vector<std::string> CategoryIcons()
{
    // The position in this list is the icon's number: the trees below pass the same index to
    // AppendItem, so order and length must follow Categories().
    std::vector<std::string> icons;
    for (const Category *category : Categories())
        icons.push_back(category->icon);
    return icons;
}

wxRect Face(const char *path)
{
    // The path must name an entry of the loaded face description, since the pointer found is used
    // without a test.
    const FaceRect *r = FindFaceRect(path);
    return wxRect(r->x, r->y, r->width, r->height);
}

wxFont GuiFont(int points, bool bold = false)
{
    // The font is a copy, so changing its size and weight leaves the system's own font alone.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(points);
    if (bold)
        font.MakeBold();
    return font;
}

// A panel that paints a picture and then whatever its owner draws on top.
class PicturePanel : public wxPanel {
public:
    PicturePanel(wxWindow *parent, const wxBitmap &picture, const wxPoint &pos, const wxSize &size = wxDefaultSize)
        : m_picture(picture)
    {
        // wxAutoBufferedPaintDC requires this style. It also stops the system from erasing the
        // panel before each paint, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        // Without a full size the panel takes the picture's, so a panel given an empty bitmap has
        // to be given a size as well, as the root and the state sheet are.
        Create(parent, wxID_ANY, pos, size.IsFullySpecified() ? size : picture.GetSize(), wxBORDER_NONE);
        Bind(wxEVT_PAINT, [this](wxPaintEvent &) {
            wxAutoBufferedPaintDC dc(this);
            // The check boxes on the state sheet are given a background of this same colour; the
            // two have to change together.
            dc.SetBackground(wxBrush(wxColour(244, 246, 249)));
            dc.Clear();
            if (m_picture.IsOk())
                dc.DrawBitmap(m_picture, 0, 0, true);
            if (extra)
                extra(dc);
        });
    }
    const wxBitmap &Picture() const { return m_picture; }
    // Runs during every paint, long after the function that set it has returned, so it must
    // capture locals by value. It may be set after construction and may stay empty.
    std::function<void(wxDC &)> extra;

private:
    wxBitmap m_picture;
};

wxBitmap Crop(const wxBitmap &source, const wxRect &r)
{
    // CropPicture hands over a heap bitmap, which is deleted on return. The returned copy stays
    // valid because wxBitmap shares its pixels by reference count.
    std::unique_ptr<wxBitmap> slice(CropPicture(source, r.x, r.y, r.width, r.height));
    return *slice;
}

SkBitmapButton *CaptionButton(wxWindow *parent, const wxBitmap &background, const wxString &base,
                              const wxString &current, const wxPoint &pos, ButtonState state = ButtonNormal)
{
    // Loaded ahead of the other pictures because its size becomes the button's size. It has to be
    // read before release() gives the picture away.
    std::unique_ptr<wxBitmap> normal(LoadSkinPicture(base + "normal.png"));
    const wxSize size = normal->GetSize();
    auto *b = new SkBitmapButton(parent, wxID_ANY, pos, size);
    // The order here is normal, pressed, current, while the word buttons below take current before
    // pressed. File names are joined from parts: "image/titlebar/close_" and "hover" give
    // "image/titlebar/close_hover.png". An empty `current` passes null, for a button without a
    // hover picture.
    b->SetPictures(normal.release(), LoadSkinPicture(base + "pressed.png"),
                   current.empty() ? nullptr : LoadSkinPicture(base + current + ".png"));
    // The button gets just the piece of background under it, so `background` must use the parent's
    // coordinates. A caller that moves the button afterwards has to set a new piece, or it shows
    // the background of its old place.
    b->SetParentBackground(Crop(background, wxRect(pos, size)));
    if (state != ButtonNormal)
        b->ForceState(state);
    return b;
}

SkWordButton *BigButton(wxWindow *parent, const wxBitmap &background, const wxPoint &pos, const wxString &label)
{
    // Several entries of the description carry a single number in one field of the rectangle: the
    // label's offset is in y, the font size in height. The crop entry itself supplies x and width.
    const FaceRect *crop = FindFaceRect("/face/base-button/big-button-crop");
    auto *b = new SkWordButton;
    b->Create(parent, wxID_ANY, pos);
    b->SetPictures(LoadSkinBitmap("image/base/big-normal.png"), crop->x, crop->width,
                   LoadSkinBitmap("image/base/big-current.png"), LoadSkinBitmap("image/base/big-pressed.png"));
    // The whole picture of the parent goes in here, not a piece cut to the button as in
    // CaptionButton. The callers therefore move these buttons without setting the background
    // again.
    b->SetParentBackground(background);
    b->SetForegroundColour(FaceColour(*FindFaceRect("/face/base-button/big-button-crop/colour")));
    b->SetLabelOffsetY(FindFaceRect("/face/base-button/big-button-crop/offsety")->y);
    b->SetLabel(label, GuiFont(FindFaceRect("/face/base-button/big-button-crop/font")->height, true));
    return b;
}

SkBottomWordButton *ToolButton(wxWindow *parent, const wxBitmap &background, const wxPoint &pos, const wxString &name,
                               const wxString &label)
{
    auto *b = new SkBottomWordButton;
    b->Create(parent, wxID_ANY, pos);
    // The name selects the three pictures: "home" gives "image/toolbar/home-normal.png", and
    // likewise for -current and -pressed. The zeros stand where BigButton passes the crop's x and
    // width.
    b->SetPictures(LoadSkinBitmap("image/toolbar/" + name + "-normal.png"), 0, 0,
                   LoadSkinBitmap("image/toolbar/" + name + "-current.png"),
                   LoadSkinBitmap("image/toolbar/" + name + "-pressed.png"));
    b->SetParentBackground(background);
    // Gap, font and colour come from the home-button entries whatever the name, so Help looks like
    // Home. The gap is that entry's height field.
    b->SetLabelGap(FindFaceRect("/face/toolwindow/home-button")->height);
    b->SetLabel(label, GuiFont(FindFaceRect("/face/toolwindow/home-button/font")->height));
    b->SetForegroundColour(FaceColour(*FindFaceRect("/face/toolwindow/home-button/colour")));
    return b;
}

// The constructor builds everything once, at fixed positions: the main window at the top left, the
// lists below it, the state sheet to the right. Windows are created with plain new because their
// wxWidgets parent deletes them. Bitmaps that are reached by address or from a callback are
// members instead, so that they outlive the function that builds the controls.
class Gallery : public wxFrame {
public:
    Gallery() : wxFrame(nullptr, wxID_ANY, "Restavio controls", wxPoint(0, 0), wxSize(1900, 1040))
    {
        // With no picture the root paints just the plain colour, and so needs the explicit size.
        auto *root = new PicturePanel(this, wxBitmap(), wxPoint(0, 0), GetClientSize());
        BuildMainWindow(root);
        BuildStateSheet(root);
        BuildLists(root);
    }

private:
    // The main window with the recovery screen on the Messages category.
    void BuildMainWindow(wxWindow *root)
    {
        const wxBitmap bg = LoadSkinBitmap("image/base/bg.png");
        const wxBitmap bg2 = LoadSkinBitmap("image/base/bg2.png");
        // Takes its size from bg.png, so the positions worked out from W below match the panel's
        // own right edge.
        auto *main = new PicturePanel(root, bg, wxPoint(0, 0));

        // Title bar buttons: close at the right edge, then minimize and settings 1 pixel apart.
        const int W = bg.GetWidth();
        const wxBitmap title = Crop(bg, wxRect(0, 0, W, Face("/face/titlewindow").height));
        // Created at the corner for now, because the button's width is known only once its picture
        // is loaded. The Move below puts it in place.
        auto *close = CaptionButton(main, title, "image/titlebar/close_", "hover", wxPoint(0, 0));
        close->Move(W - close->GetSize().x, 0);
        // Cut again after the move. The title band starts at the panel's origin, so the button's
        // rectangle fits the band without shifting.
        close->SetParentBackground(Crop(title, close->GetRect()));
        auto *minimize = CaptionButton(main, title, "image/titlebar/minimize_", "hover", wxPoint(0, 0));
        // Each button is placed from the one to its right, so the order matters. With W at 900 and
        // buttons 40 wide, close lands at 860, minimize at 819 and settings at 778.
        minimize->Move(close->GetPosition().x - 1 - minimize->GetSize().x, 0);
        minimize->SetParentBackground(Crop(title, minimize->GetRect()));
        auto *setting = CaptionButton(main, title, "image/titlebar/setting-", "current", wxPoint(0, 0));
        setting->Move(minimize->GetPosition().x - 1 - setting->GetSize().x, 0);
        setting->SetParentBackground(Crop(title, setting->GetRect()));

        // Toolbar: program picture, maker and product lines, Home and Help.
        const wxRect toolRect = Face("/face/toolwindow");
        // The band is cut out of the main picture at its own place, so it joins without a seam,
        // and the positions of its children count from the band's corner.
        auto *tool = new PicturePanel(main, Crop(bg, toolRect), toolRect.GetPosition(), toolRect.GetSize());
        // Scaled once here, by way of wxImage, and not again at every paint.
        const wxBitmap logo(
            LoadSkinBitmap("application/application.png").ConvertToImage().Scale(48, 48, wxIMAGE_QUALITY_HIGH));
        // Both values are captured by copy, since painting happens after this function has
        // returned.
        tool->extra = [logo, toolRect](wxDC &dc) {
            dc.DrawBitmap(logo, 20, (toolRect.height - 48) / 2, true);
            dc.SetTextForeground(FaceColour(*FindFaceRect("/face/toolwindow/textcolour")));
            dc.SetFont(GuiFont(FindFaceRect("/face/toolwindow/titlefont")->height));
            dc.DrawText("Kelvarin", 100, 8);
            // Measured while the title font is still selected; after the next SetFont the height
            // would be that of the second line. The second line starts at h + 16: the 8 pixels
            // above the first line, its height, and 8 more between the two.
            const int h = dc.GetTextExtent("Kelvarin").y;
            dc.SetFont(GuiFont(20));
            dc.DrawText("Restavio", 100, h + 16);
        };
        const wxRect home = Face("/face/toolwindow/home-button");
        auto *homeButton = ToolButton(tool, tool->Picture(), home.GetPosition(), "home", "Home");
        // Help borrows Home's position just for its y. The moves below set both x values.
        auto *helpButton = ToolButton(tool, tool->Picture(), home.GetPosition(), "help", "Help");
        // Help goes first, 2 pixels from the right edge, because Home is then placed directly
        // against its left side.
        helpButton->Move(toolRect.width - helpButton->GetSize().x - 2, home.y);
        homeButton->Move(helpButton->GetPosition().x - homeButton->GetSize().x, home.y);
        // Holds the hover look without a mouse over the button.
        homeButton->ForceState(ButtonCurrent);

        // Recovery screen.
        const wxRect kindRect = Face("/face/kindwindow");
        // The kindwindow entries below are used as positions inside this panel, so they count from
        // its corner and not from the main window's.
        auto *kind = new PicturePanel(main, Crop(bg2, kindRect), kindRect.GetPosition(), kindRect.GetSize());

        auto *tree = new SkTreeCtrl;
        const wxRect treeRect = Face("/face/kindwindow/treectrl");
        // The argument order differs from the other controls: position first, then the parent.
        tree->Create(treeRect.GetPosition(), kind, treeRect.GetSize(), CategoryIcons());
        tree->SetBackgroundColour(FaceColour(*FindFaceRect("/face/kindwindow/treectrl/colour")));
        tree->SetIndent(2);
        const wxTreeItemId rootItem = tree->AddRoot("root");
        // Names, counts and icons are matched by index alone, so the three lists need the same
        // order and the loop's 11 must fit them all.
        const char *names[] = {"Call History", "Contacts",  "Messages",    "Sms Attachments", "Notes", "Safari",
                               "Calendar",     "Reminders", "Voice Memos", "Camera Roll",     "Photos"};
        const int counts[] = {128, 342, 57, 214, 36, 1290, 88, 19, 12, 2204, 640};
        wxTreeItemId messages;
        for (int k = 0; k < 11; ++k) {
            const wxTreeItemId item = tree->AppendItem(rootItem, wxString::Format("%s (%d)", names[k], counts[k]), k, k);
            // Index 2 is "Messages"; its item is kept so that it can be selected once the tree is
            // filled.
            if (k == 2)
                messages = item;
        }
        tree->SelectItem(messages);

        const wxRect grid = Face("/face/kindwindow/grid");
        // The grid area is split in two: 280 pixels for the chats, which their two columns of 140
        // fill, and the rest for the conversation.
        auto *chats = new LvGrid(kind, wxID_ANY, grid.GetPosition(), wxSize(280, grid.height));
        // Static, because the table's callback reads it after this function has ended and captures
        // nothing.
        static const char *people[][2] = {{"Anna Keller", "+49 151 2345678"},
                                          {"Marco Rossi", "+39 347 1122334"},
                                          {"\xe7\x8e\x8b\xe8\x8a\xb3", "+86 138 0013 8000"},
                                          {"\xe4\xbd\x90\xe8\x97\xa4 \xe5\x81\xa5", "+81 90 1234 5678"},
                                          {"Dr. Lucie Martin", "+33 6 12 34 56 78"}};
        auto *chatTable = new ItemGridTable(5, 2, [](size_t i) {
            return std::vector<wxString>{wxString::FromUTF8(people[i][0]), wxString::FromUTF8(people[i][1])};
        });
        // `true` hands the table to the grid, which deletes it; chatTable stays usable as long as
        // the grid lives.
        chats->SetTable(chatTable, true, wxGrid::wxGridSelectRows);
        // Must follow SetTable: on a grid without a table SetUpTextGrid would create an empty one
        // of its own.
        SetUpTextGrid(chats, Face("/face/kindwindow/grid-label").height);
        chats->SetColLabelValue(0, "Name");
        chats->SetColSize(0, 140);
        chats->SetColLabelValue(1, "Phone Number");
        chats->SetColSize(1, 140);
        chats->SetDefaultRenderer(new SkTextCellRenderer);
        // An attribute for column 0 overrides the default renderer, so names get a check mark and
        // phone numbers plain text. The grid takes over both the attribute and the renderers.
        auto *first = new wxGridCellAttr;
        first->SetRenderer(new SkCheckTextCellRenderer);
        chats->SetColAttr(0, first);
        chatTable->SetChecked(0, true);
        chatTable->SetChecked(3, true);
        chats->SelectRow(0);

        auto *view = new SkKindMessageWindow;
        // Starts where the chats end and takes the remaining width. Here the size comes first,
        // then the parent, then the position.
        view->Create(wxSize(grid.width - 280, grid.height), kind, wxPoint(grid.x + 280, grid.y));
        view->ShowConversation(Conversation());

        // GetBottom() is the last row of pixels inside the area, so adding 3 leaves 2 pixels free:
        // an area from y 100 with height 200 ends at 299, and the box starts at 302.
        auto *checkAll = new wxCheckBox(kind, 3, "Check All", wxPoint(grid.x + 4, grid.GetBottom() + 3));
        checkAll->SetBackgroundColour(*wxWHITE);
        checkAll->SetForegroundColour(*wxBLACK);

        const wxRect gaugeRect = Face("/face/kindwindow/gauge");
        // The width is provisional; it is set again once the Back button has its final place.
        auto *gauge = new wxGauge(kind, wxID_ANY, 100, gaugeRect.GetPosition(), gaugeRect.GetSize(),
                                  wxGA_HORIZONTAL | wxBORDER_NONE);
        gauge->SetValue(72);
        auto *back = BigButton(kind, kind->Picture(), Face("/face/kindwindow/back-button").GetPosition(), "Back");
        auto *recover = BigButton(kind, kind->Picture(), Face("/face/kindwindow/recover-button").GetPosition(),
                                  "Recover");
        // The row is laid out from the right with gaps of 10: Recover, then Back, then the gauge
        // in what is left. With a panel 900 wide, buttons 120 wide and the gauge at x 20, Recover
        // goes to 770, Back to 640, and the gauge becomes 610 wide, ending at 630.
        recover->Move(kindRect.width - recover->GetSize().x - 10, recover->GetPosition().y);
        back->Move(recover->GetPosition().x - back->GetSize().x - 10, back->GetPosition().y);
        gauge->SetSize(back->GetPosition().x - gaugeRect.x - 10, gaugeRect.height);
        // Shows the disabled look next to an enabled button.
        back->Disable();
    }

    static std::vector<ChatLine> Conversation()
    {
        struct Line {
            const char *text;
            int type;
            const char *date;
        } lines[] = {
            {"Are we still on for Saturday? The weather looks great.", 0, "2015-02-27 18:04:11"},
            {"Yes! Let's meet at the station at 9. I'll bring the camera.", 1, "2015-02-27 18:06:40"},
            {"Perfect, see you there.", 0, "2015-02-27 18:07:02"},
            {"\xe5\xa5\xbd\xe7\x9a\x84\xef\xbc\x8c\xe6\x98\x8e\xe5\xa4\xa9\xe8\xa7\x81\xef\xbc\x81"
             "\xe6\x88\x91\xe4\xbc\x9a\xe5\xb8\xa6\xe4\xb8\x8a\xe7\x85\xa7\xe7\x9b\xb8\xe6\x9c\xba\xe3\x80\x82",
             1, "2015-02-28 08:15:33"},
            {"\xe4\xba\x86\xe8\xa7\xa3\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82"
             "\xe9\xa7\x85\xe3\x81\xa7\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82",
             0, "2015-02-28 08:16:05"},
        };
        std::vector<ChatLine> out;
        // The date comes first in ChatLine although the table above lists the text first. The type
        // becomes a yes or no, with 0 as no. FromUTF8 is needed because the escaped bytes are
        // UTF-8 whatever the locale.
        for (const Line &l : lines)
            out.push_back(ChatLine{l.date, wxString::FromUTF8(l.text), l.type != 0});
        return out;
    }

    static void SetUpTextGrid(wxGrid *g, int labelPoints)
    {
        // The chat grid arrives with its table, the backup list without one. The list gets an
        // empty 0 by 0 grid here, to which BuildLists adds columns and rows; a wxGrid has to be
        // created before most of the settings below can be made.
        if (!g->GetTable())
            g->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
        g->SetColLabelSize(24);
        // Width 0 hides the row labels.
        g->SetRowLabelSize(0);
        // As the default height it also applies to rows appended later.
        g->SetDefaultRowSize(36);
        g->SetLabelFont(wxFont(labelPoints, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
        // Rows are selected as a whole, whichever mode the grid was created with.
        g->SetSelectionMode(wxGrid::wxGridSelectRows);
        g->EnableEditing(false);
        // Width 0 removes the frame around the current cell, leaving the row's selection colour as
        // the only mark.
        g->SetCellHighlightPenWidth(0);
        g->DisableDragRowSize();
        g->DisableDragColSize();
        g->UseNativeColHeader(true);
        g->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        g->SetSelectionBackground(wxColour(214, 230, 254));
        g->SetSelectionForeground(wxColour(31, 41, 51));
    }

    // Every state of every button, on the pictures they are drawn over.
    void BuildStateSheet(wxWindow *root)
    {
        const int x0 = 930;
        // From x 930 the sheet reaches 1890, inside the frame's width of 1900.
        auto *sheet = new PicturePanel(root, wxBitmap(), wxPoint(x0, 0), wxSize(960, 1040));
        // These headings are painted, not placed as controls, so their y values have to follow the
        // strips below by hand: the heading at 8 belongs to the strip at 36, 118 to 146, 252 to
        // 280 and 410 to the dialog at 440.
        sheet->extra = [](wxDC &dc) {
            dc.SetTextForeground(wxColour(91, 103, 117));
            dc.SetFont(GuiFont(11, true));
            dc.DrawText("Caption buttons: normal, hover, pressed; a missing hover picture", 0, 8);
            dc.DrawText("Toolbar buttons: normal, hover, pressed", 0, 118);
            dc.DrawText("Large buttons: normal, hover, pressed, disabled", 0, 252);
            dc.DrawText("Check box", 720, 252);
            dc.DrawText("About dialog: picture, texts and link over the background", 0, 410);
        };

        // Caption buttons over the title band.
        const wxBitmap bg = LoadSkinBitmap("image/base/bg.png");
        const wxBitmap band = Crop(bg, wxRect(0, 0, 560, 80));
        auto *captions = new PicturePanel(sheet, Crop(bg, wxRect(0, 0, 760, 32)), wxPoint(0, 36));
        // Buttons are 50 apart, with 20 more between groups: the groups start at 8, 178 and 348,
        // and x ends at 518.
        int x = 8;
        for (const char *base : {"image/titlebar/close_", "image/titlebar/minimize_", "image/titlebar/setting-"}) {
            // The settings button's hover picture has "current" in its file name, the other two
            // have "hover".
            const wxString hover = wxString(base).Contains("setting") ? "current" : "hover";
            for (ButtonState s : {ButtonNormal, ButtonCurrent, ButtonPressed}) {
                CaptionButton(captions, captions->Picture(), base, hover, wxPoint(x, 0), s);
                x += 50;
            }
            x += 20;
        }
        // Forces the hover state on a button that was given no hover picture, at x 528.
        CaptionButton(captions, captions->Picture(), "image/titlebar/minimize_", "", wxPoint(x + 10, 0), ButtonCurrent);

        // Toolbar buttons over the toolbar band.
        auto *toolband = new PicturePanel(sheet, Crop(bg, wxRect(0, 32, 760, 80)), wxPoint(0, 146));
        x = 8;
        for (const char *name : {"home", "help"})
            for (ButtonState s : {ButtonNormal, ButtonCurrent, ButtonPressed}) {
                // The y value is the one from the face description, so the buttons sit as high in
                // this band as in the program's toolbar.
                auto *b = ToolButton(toolband, toolband->Picture(), wxPoint(x, Face("/face/toolwindow/home-button").y),
                                     name, wxString(name) == "home" ? "Home" : "Help");
                b->ForceState(s);
                // Steps by the button's real width, which is known only after it has been built.
                x += b->GetSize().x + 24;
            }

        // Large buttons on the content background, in four languages.
        const wxBitmap content = Crop(LoadSkinBitmap("image/base/bg2.png"), wxRect(200, 578, 700, 60));
        // One row for each strip, one column for each state in the order of the loop below.
        // "Zur\xc3\xbc" and "R\xc3\xa9" are cut off there because the "c" that follows is a hex
        // digit and would be read into the escape.
        const char *labels[][4] = {
            {"Start Scan", "Recover", "Back", "Recover"},
            {"Scan starten", "Wiederherstellen",
             "Zur\xc3\xbc"
             "ck",
             "R\xc3\xa9"
             "cup\xc3\xa9rer"},
            {"\xe5\xbc\x80\xe5\xa7\x8b\xe6\x89\xab\xe6\x8f\x8f", "\xe6\x81\xa2\xe5\xa4\x8d", "\xe8\xbf\x94\xe5\x9b\x9e",
             "\xe5\xbe\xa9\xe5\x85\x83"},
        };
        for (int row = 0; row < 3; ++row) {
            // The strips are 40 high and 40 apart, so they join. The given size wins over the
            // picture's height of 60, whose lower part is not seen.
            auto *strip = new PicturePanel(sheet, content, wxPoint(0, 280 + row * 40), wxSize(700, 40));
            int bx = 0;
            int i = 0;
            for (ButtonState s : {ButtonNormal, ButtonCurrent, ButtonPressed, ButtonDisabled}) {
                // i moves on with the state, so the fourth label goes to the disabled button.
                auto *b = BigButton(strip, strip->Picture(), wxPoint(bx, 0), wxString::FromUTF8(labels[row][i++]));
                // The disabled look is reached through the window's own Disable() and not by
                // forcing a state.
                if (s == ButtonDisabled)
                    b->Disable();
                else
                    b->ForceState(s);
                bx += b->GetSize().x + 12;
            }
        }

        for (int i = 0; i < 2; ++i) {
            auto *box = new SkCheckBox;
            box->Create(sheet, wxID_ANY, wxPoint(720, 286 + i * 30), wxSize(200, 22));
            box->SetPictures(LoadSkinPicture("image/base/checkbox-off.png"),
                             LoadSkinPicture("image/base/checkbox-on.png"));
            // The sheet has no picture to cut from, so a plain one is made, as large as the box
            // and in the colour PicturePanel paints.
            wxImage under(200, 22);
            under.SetRGB(wxRect(0, 0, 200, 22), 244, 246, 249);
            box->SetParentPicture(wxBitmap(under));
            box->SetForegroundColour(wxColour(31, 41, 51));
            box->SetLabel(i == 0 ? "Check All"
                                 : wxString::FromUTF8("\xe5\x85\xa8\xe9\x80\x89 / \xe3\x81\x99\xe3\x81\xb9\xe3\x81\xa6"));
            // The first box is shown unchecked, the second checked.
            box->SetValue(i == 1);
        }

        BuildAbout(sheet, wxPoint(0, 440));
    }

    void BuildAbout(wxWindow *sheet, const wxPoint &pos)
    {
        // Kept in a member because several controls below store or read it by address; a local
        // bitmap would be gone once this function returns.
        m_dialogBackground = LoadSkinBitmap("image/dialog/dialog_bg.png");
        auto *dialog = new PicturePanel(sheet, m_dialogBackground, pos);
        const int W = m_dialogBackground.GetWidth();
        dialog->extra = [](wxDC &dc) {
            dc.SetFont(GuiFont(10, true));
            dc.SetTextForeground(*wxWHITE);
            dc.DrawText("About", 20, 6);
        };
        auto *close = CaptionButton(dialog, m_dialogBackground, "image/titlebar/close_", "hover", wxPoint(0, 2));
        // As in the main window: move first, then cut the background at the final place, then
        // position the neighbour from it.
        close->Move(W - close->GetSize().x - 4, 2);
        close->SetParentBackground(Crop(m_dialogBackground, close->GetRect()));
        auto *minimize = CaptionButton(dialog, m_dialogBackground, "image/titlebar/minimize_", "hover", wxPoint(0, 2));
        minimize->Move(close->GetPosition().x - minimize->GetSize().x - 1, 2);
        minimize->SetParentBackground(Crop(m_dialogBackground, minimize->GetRect()));

        const wxBitmap logo(
            LoadSkinBitmap("application/application.png").ConvertToImage().Scale(80, 80, wxIMAGE_QUALITY_HIGH));
        auto *picture = new SkStaticBitmap;
        // Centred by half of what is left beside the 80 pixel picture: for a width of 480 that is
        // x 200.
        picture->Create(dialog, wxID_ANY, logo, wxPoint((W - 80) / 2, 36));
        // Takes a pointer to the whole dialog picture, while the buttons take a bitmap by value.
        picture->SetParentBackground(&m_dialogBackground);

        auto *link = new SkHyperLinkCtrl;
        link->Create(dialog, wxID_ANY, "https://www.restavio.example/", "https://www.restavio.example/",
                     wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT);
        // The font has to be set before GetBestSize() measures the text, and the size before the
        // link can be centred.
        link->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Underlined());
        link->SetParentBackground(&m_dialogBackground);
        link->SetSize(link->GetBestSize());
        link->Move((W - link->GetSize().x) / 2, 190);

        auto *version = new SkStaticText;
        version->Create(dialog, wxID_ANY, "Restavio 2.1.35");
        version->SetParentBackground(&m_dialogBackground);
        version->SetForegroundColour(*wxBLACK);
        // The width is known only after Create has been given the text, so the label is centred
        // afterwards.
        version->Move((W - version->GetSize().x) / 2, 120);

        auto *rights = new SkStaticText;
        rights->Create(
            dialog, wxID_ANY,
            wxString::FromUTF8(
                "\xe7\x89\x88\xe6\x9d\x83\xe6\x89\x80\xe6\x9c\x89 \xc2\xa9 Kelvarin \xe2\x80\x94 \xe8\x91\x97\xe4\xbd\x9c\xe6\xa8\xa9"));
        rights->SetParentBackground(&m_dialogBackground);
        rights->SetForegroundColour(wxColour(91, 103, 117));
        rights->Move((W - rights->GetSize().x) / 2, 150);

        wxButton *ok = new wxButton(dialog, wxID_OK, "Ok");
        ok->SetFont(GuiFont(10, true));
        // Measured after SetFont, so the button is sized for the bold text. Its bottom edge ends
        // up 28 pixels above the dialog's (40 less 12).
        const wxSize text = ok->GetTextExtent("Ok");
        ok->SetSize(text.x + 16 + 40, text.y + 8 + 12);
        ok->Move(W - ok->GetSize().x - 20, m_dialogBackground.GetHeight() - ok->GetSize().y - 40 + 12);

        // A sample of the tree's icons at a larger size, under the dialog.
        auto *tree = new SkTreeCtrl;
        tree->Create(wxPoint(440, pos.y), sheet, wxSize(230, 300), CategoryIcons());
        tree->CreateImageList(16);
        const wxTreeItemId root = tree->AddRoot("root");
        // Matched to the icons by index, like the names in the main window, so the order has to be
        // the same.
        const char *names[] = {"\xe9\x80\x9a\xe8\xaf\x9d\xe8\xae\xb0\xe5\xbd\x95",
                               "\xe8\x81\x94\xe7\xb3\xbb\xe4\xba\xba",
                               "\xe7\x9f\xad\xe4\xbf\xa1",
                               "\xe7\x9f\xad\xe4\xbf\xa1\xe9\x99\x84\xe4\xbb\xb6",
                               "\xe5\xa4\x87\xe5\xbf\x98\xe5\xbd\x95",
                               "Safari",
                               "\xe3\x82\xab\xe3\x83\xac\xe3\x83\xb3\xe3\x83\x80\xe3\x83\xbc",
                               "\xe3\x83\xaa\xe3\x83\x9e\xe3\x82\xa4\xe3\x83\xb3\xe3\x83\x80\xe3\x83\xbc",
                               "\xe3\x83\x9c\xe3\x82\xa4\xe3\x82\xb9\xe3\x83\xa1\xe3\x83\xa2",
                               "Aufnahmen",
                               "Photos"};
        // The counts are made up from the index: item 3 shows (21). The name is joined to the
        // formatted count, so it is never read as a format string.
        for (int k = 0; k < 11; ++k)
            tree->AppendItem(root, wxString::FromUTF8(names[k]) + wxString::Format(" (%d)", k * 7), k, k);
        tree->SetBackgroundColour(*wxWHITE);
    }

    // The backup list's grid and a photo grid row under the main window.
    void BuildLists(wxWindow *root)
    {
        auto *list = new LvGrid(root, wxID_ANY, wxPoint(10, 660), wxSize(600, 150));
        // The grid has no table yet, so this call creates the empty one that AppendCols and
        // AppendRows extend below.
        SetUpTextGrid(list, Face("/face/listwindow/grid-label").height);
        list->AppendCols(3);
        // Together 598, just inside the grid's width of 600.
        const int widths[] = {290, 170, 138};
        const char *labels[] = {"Device Name", "Backup Date", "Serial Number"};
        for (int c = 0; c < 3; ++c) {
            list->SetColSize(c, widths[c]);
            list->SetColLabelValue(c, labels[c]);
        }
        const char *rows[][3] = {{"Anna's iPhone", "2015-03-01 10:23:07", "C39SAMPLE0001"},
                                 {"iPad (encrypted)", "2015-02-14 21:40:55", "DMPSAMPLE0002"},
                                 {"\xe7\x8e\x8b\xe8\x8a\xb3\xe7\x9a\x84 iPhone", "2014-12-24 09:12:40", "F17SAMPLE0003"}};
        for (int r = 0; r < 3; ++r) {
            // The row must exist before a renderer or a value can be set in it.
            list->AppendRows(1);
            // Icon and label are stored in the renderer itself, so every row needs its own. The
            // cell's value in column 0 stays unset, and the grid takes over the renderer.
            auto *cell = new SkPdfItemGridCellRenderer;
            cell->iconKind = r == 1 ? 1 : 0;
            cell->label = wxString::FromUTF8(rows[r][0]);
            list->SetCellRenderer(r, 0, cell);
            list->SetCellValue(r, 1, rows[r][1]);
            list->SetCellValue(r, 2, rows[r][2]);
        }
        list->SelectRow(0);

        auto *photos = new LvGrid(root, wxID_ANY, wxPoint(10, 830), wxSize(610, 145));
        const unsigned char tones[][3] = {{45, 127, 249}, {230, 126, 34}, {46, 160, 67}};
        for (int c = 0; c < 3; ++c) {
            wxImage image(100, 75);
            // Paints the tone row by row, from half strength at the top to nearly full at the
            // bottom: 230 becomes 115 at y 0 and 228 at y 74. The products are computed as int, so
            // they do not overflow a byte.
            for (int y = 0; y < 75; ++y)
                image.SetRGB(wxRect(0, y, 100, 1), tones[c][0] * (75 + y) / 150, tones[c][1] * (75 + y) / 150,
                             tones[c][2] * (75 + y) / 150);
            m_thumbs.push_back(std::make_unique<wxBitmap>(image));
        }
        // The fourth picture completes the set: the table below has four items and looks a picture
        // up by item number.
        m_thumbs.push_back(std::make_unique<wxBitmap>(LoadSkinBitmap("image/content/unload_picture.png")));
        // Four items in five columns, so the row is not filled. The names run from IMG_4210.JPG to
        // IMG_4213.JPG.
        auto *photoTable = new ItemGridTable(
            4, 5, [](size_t i) { return std::vector<wxString>{wxString::Format("IMG_%04d.JPG", 4210 + int(i))}; }, 5);
        // The index is not checked, so m_thumbs needs an entry for every item before the grid
        // first paints. The returned copy shares its pixels with the stored bitmap.
        photoTable->SetPicture([this](size_t i) { return *m_thumbs[i]; });
        photoTable->SetChecked(0, true);
        photoTable->SetChecked(2, true);
        photos->SetTable(photoTable, true, wxGrid::wxGridSelectCells);
        photos->SetRowLabelSize(0);
        // The height comes from the renderer's own constant, so the rows follow if its layout
        // changes. Five columns of 116 take 580 of the 610 pixels.
        photos->SetDefaultRowSize(SkPhotoCheckCellRender::kCellHeight);
        photos->EnableEditing(false);
        photos->SetCellHighlightPenWidth(0);
        photos->SetDefaultColSize(116);
        photos->SetColLabelSize(0);
        photos->SetGridLineColour(wxColour(0xDD, 0xE3, 0xEA));
        photos->SetDefaultRenderer(new SkPhotoCheckCellRender);
    }

    wxBitmap m_dialogBackground;
    // Indexed by photo item; the picture callback reads it through `this` whenever the table asks.
    std::vector<std::unique_ptr<wxBitmap>> m_thumbs;
};

class GalleryApp : public wxApp {
public:
    bool OnInit() override
    {
        // The order in this method matters: the skin handlers come before any picture is loaded,
        // the folder before the description found in it, and the description before the frame,
        // whose constructor looks up face entries without testing for null.
        EnsureSkinHandlers();
        // The first argument on the command line replaces the folder fixed when the program was
        // built.
        SetSkinFolder(argc > 1 ? argv[1] : wxString(RESTAVIO_STAGE_DIR));
        // Any result other than 0 means failure. Returning false ends the program before a window
        // is made.
        if (LoadFaceDescription(GetSkinFolder() + "/Themes/face.xml") != 0)
            return false;
        // Not deleted here: a wxWidgets frame destroys itself when it is closed, and closing the
        // last one ends the program.
        auto *frame = new Gallery;
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(GalleryApp);
