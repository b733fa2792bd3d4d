// The picture viewer. The stored file is decoded whole on the window thread
// when an item is shown: a phone's photo takes a fraction of a second, and
// the user waits for exactly that picture.
#include "PictureViewer.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DateRange.h"
#include "FaceValues.h"
#include "Thumbnail.h"

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 8;  // between a video's icon and its sentence

const Photo &PhotoOf(const ItemList &items, size_t item)
{
    return *static_cast<const Photo *>(items[item]);
}

// The largest size of `image` inside `room` with its proportions, never
// enlarged past its own size.
wxSize Fitted(const wxImage &image, const wxSize &room)
{
    const double scale = std::min({1.0, double(room.x) / image.GetWidth(), double(room.y) / image.GetHeight()});
    return wxSize(std::max(1, int(image.GetWidth() * scale)), std::max(1, int(image.GetHeight() * scale)));
}

}  // namespace

PictureViewer::PictureViewer(wxWindow *parent, BackupEntry *entry, const ItemList &items, std::vector<size_t> order,
                             size_t at)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      entry_(entry), items_(items), order_(std::move(order))
{
    auto *column = new wxBoxSizer(wxVERTICAL);
    canvas_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(640, 440), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->Bind(wxEVT_PAINT, &PictureViewer::OnPaint, this);
    column->Add(canvas_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    name_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    name_->SetFont(name_->GetFont().Bold());
    column->Add(name_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    auto *bottom = new wxBoxSizer(wxHORIZONTAL);
    info_ = new wxStaticText(this, wxID_ANY, wxString());
    bottom->Add(info_, 1, wxALIGN_CENTER_VERTICAL);
    auto *close = new wxButton(this, wxID_CANCEL, _("Close"));
    bottom->Add(close, 0, wxLEFT, kMargin);
    column->Add(bottom, 0, wxEXPAND | wxALL, kMargin);
    SetSizerAndFit(column);
    SetMinSize(GetSize());
    // Most of the window it opens over, so that a photo shows large.
    if (wxWindow *top = wxGetTopLevelParent(parent)) {
        const wxSize room = top->GetSize() * 9 / 10;
        SetSize(std::max(room.x, GetSize().x), std::max(room.y, GetSize().y));
    }
    CentreOnParent();
    // Arrows would otherwise move the focus between the buttons.
    Bind(wxEVT_CHAR_HOOK, &PictureViewer::OnKey, this);
    ShowAt(at);
}

void PictureViewer::ShowAt(size_t at)
{
    if (order_.empty())
        return;
    at_ = std::min(at, order_.size() - 1);
    const Photo &photo = PhotoOf(items_, order_[at_]);
    image_ = wxImage();
    shown_ = wxBitmap();
    message_.clear();
    if (photo.missing) {
        message_ = _("Not in the backup");
    } else {
        bool video = false;
        image_ = MakeFullImage(entry_, photo.storedPath, &video);
        if (video)
            message_ = _("Export to play");
        else if (!image_.IsOk())
            message_ = _("This picture could not be read.");
    }
    SetTitle(photo.fileName);
    name_->SetLabel(NameText());
    info_->SetLabel(InfoText());
    Layout();
    canvas_->Refresh();
}

wxString PictureViewer::NameText() const
{
    return order_.empty() ? wxString() : PhotoOf(items_, order_[at_]).fileName;
}

wxString PictureViewer::InfoText() const
{
    if (order_.empty())
        return wxString();
    const Photo &photo = PhotoOf(items_, order_[at_]);
    wxArrayString parts;
    const wxString date = wxString::FromUTF8(LocalDateTime(photo.modified));
    if (!date.empty())
        parts.Add(date);
    if (!photo.sizeText.empty())
        parts.Add(photo.sizeText);
    if (image_.IsOk() && message_.empty()) {
        const wxString size = wxString::Format(L"%d \u00d7 %d", image_.GetWidth(), image_.GetHeight());
        // TRANSLATORS: %s is a picture's width and height, as "640 × 480"
        parts.Add(wxString::Format(_("%s pixels"), size));
    }
    // TRANSLATORS: "1 of 24", where the shown picture is in its list
    parts.Add(wxString::Format(_("%zu of %zu"), at_ + 1, order_.size()));
    wxString line;
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i ? wxString(L"  \u00b7  ") : wxString()) + parts[i];
    return line;
}

void PictureViewer::OnKey(wxKeyEvent &event)
{
    if (event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (at_ > 0)
            ShowAt(at_ - 1);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: ShowAt(at_ + 1); break;
    case WXK_ESCAPE: EndModal(wxID_CANCEL); break;
    default: event.Skip();
    }
}

void PictureViewer::OnPaint(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(canvas_);
    dc.SetBackground(wxBrush(FaceColourAt("/face/kindwindow/grid/line-colour")));
    dc.Clear();
    const wxSize room = canvas_->GetClientSize();
    int textTop = room.y / 2;
    if (image_.IsOk()) {
        // Room under a video's icon for its sentence.
        const wxSize box(room.x, message_.empty() ? room.y : room.y - 3 * dc.GetCharHeight());
        const wxSize size = Fitted(image_, box);
        // Scaled once per size: a repaint of the same size reuses it.
        if (!shown_.IsOk() || shown_.GetSize() != size)
            shown_ = wxBitmap(size == image_.GetSize() ? image_ : image_.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
        const int top = (box.y - size.y) / 2;
        dc.DrawBitmap(shown_, (room.x - size.x) / 2, top);
        textTop = top + size.y + kGap;
    }
    if (message_.empty())
        return;
    dc.SetFont(GetFont().Larger());
    dc.SetTextForeground(FaceColourAt("/face/kindwindow/text-colour"));
    const wxSize text = dc.GetTextExtent(message_);
    dc.DrawText(message_, (room.x - text.x) / 2, image_.IsOk() ? textTop : (room.y - text.y) / 2);
}
