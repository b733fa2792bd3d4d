// Three-slice text button: the middle of each state picture repeats under the label.
#include "SkWordButton.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkWordButton, SkStateButton);

// clang-format off
wxBEGIN_EVENT_TABLE(SkWordButton, SkStateButton)
    EVT_PAINT(SkWordButton::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Copies `piece` into `canvas` at (x, 0), alpha included; the canvas starts transparent.
void PasteInto(wxImage &canvas, const wxImage &piece, int x)
{
    // The copy is clipped to the right and bottom edges of the canvas, so a piece taller than the
    // canvas loses its lower rows and a shorter one leaves the rows below it untouched. `x` itself
    // is not checked and must not be negative.
    const int w = std::min(piece.GetWidth(), canvas.GetWidth() - x);
    const int h = std::min(piece.GetHeight(), canvas.GetHeight());
    // A piece without alpha pasted into a canvas that has it is written as fully opaque; otherwise
    // its pixels would keep the canvas's alpha of 0 and stay invisible.
    const bool alpha = piece.HasAlpha() && canvas.HasAlpha();
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            canvas.SetRGB(x + px, py, piece.GetRed(px, py), piece.GetGreen(px, py), piece.GetBlue(px, py));
            if (alpha)
                canvas.SetAlpha(x + px, py, piece.GetAlpha(px, py));
            else if (canvas.HasAlpha())
                canvas.SetAlpha(x + px, py, 255);
        }
}

// Each side is raised to at least 1 because wxImage cannot hold an empty picture. Without alpha
// the canvas is plain black.
wxImage TransparentCanvas(int w, int h, bool withAlpha)
{
    wxImage canvas(std::max(w, 1), std::max(h, 1), true);
    if (withAlpha) {
        canvas.SetAlpha();
        // The `true` given to the constructor clears only the colours; the alpha channel just
        // added needs its own fill.
        std::fill_n(canvas.GetAlpha(), size_t(canvas.GetWidth()) * canvas.GetHeight(), 0);
    }
    return canvas;
}

}  // namespace

// Resets the background mode and the label offset, so SetParentBackground and SetLabelOffsetY must
// be called after it to have an effect. Returns false when the window could not be made.
bool SkWordButton::Create(wxWindow *parent, wxWindowID id, const wxPoint &pos)
{
    backgroundMode_ = PlainColour;
    labelX_ = labelY_ = 0;
    // The buffered paint DC in OnPaint requires this style, which also keeps the toolkit from
    // erasing the window before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE))
        return false;
    return true;
}

// Only cuts and stores the slices; the composed pictures are made by the next SetLabel. With a
// picture 100 wide, `leftWidth` 20 and `middleWidth` 10, the slices cover columns 0-19, 20-29 and
// 30-99.
void SkWordButton::SetPictures(const wxBitmap &normal, int leftWidth, int middleWidth, const wxBitmap &current,
                               const wxBitmap &pressed)
{
    auto cut = [&](const wxBitmap &source, wxBitmap *set) {
        const wxBitmap picture = NormalizePicture(source);
        const int W = picture.GetWidth(), H = picture.GetHeight();
        set[0] = CropStrip(picture, 0, leftWidth, H);
        set[1] = CropStrip(picture, leftWidth, middleWidth, H);
        set[2] = CropStrip(picture, leftWidth + middleWidth, W - leftWidth - middleWidth, H);
    };
    // All slots are emptied first, the composed one included, so a state that is absent this time
    // does not keep its earlier picture.
    for (wxBitmap *set : {normal_, current_, pressed_})
        for (int i = 0; i < 4; ++i)
            set[i] = wxBitmap();
    if (normal.IsOk())
        cut(normal, normal_);
    if (current.IsOk())
        cut(current, current_);
    if (pressed.IsOk())
        cut(pressed, pressed_);
}

void SkWordButton::SetParentBackground(const wxBitmap &picture)
{
    backgroundMode_ = ParentSlice;
    background_[0] = picture;
    background_[1] = wxBitmap();
    // An empty rectangle makes the next paint cut a new slice even though the button has not
    // moved.
    cachedRect_ = wxRect();
}

int SkWordButton::LabelTextWidth() const
{
    return label_.empty() ? 0 : GetTextExtent(label_).x;
}

int SkWordButton::LabelTextHeight() const
{
    // An empty label is measured as "Ag", a text with a tall letter and a descender, so the height
    // is still that of a line.
    return GetTextExtent(label_.empty() ? wxString("Ag") : label_).y;
}

void SkWordButton::ComputeLabelX()
{
    // The text starts where the left end stops, the same column at which ComposePicture begins to
    // repeat the middle.
    labelX_ = normal_[0].IsOk() ? normal_[0].GetWidth() : 0;
}

void SkWordButton::ComputeLabelY()
{
    // Kept as SetLabelOffsetY gave it.
}

// The result is as wide as both ends plus the label text, and as high as the left end, which also
// decides whether there is an alpha channel. Without a left end there is no picture at all.
wxBitmap SkWordButton::ComposePicture(const wxBitmap &left, const wxBitmap &middle, const wxBitmap &right)
{
    if (!left.IsOk())
        return wxBitmap();
    const int T = LabelTextWidth();
    const int lw = left.GetWidth();
    const int rw = right.IsOk() ? right.GetWidth() : 0;
    const wxImage leftImage = left.ConvertToImage();
    wxImage canvas = TransparentCanvas(lw + T + rw, left.GetHeight(), leftImage.HasAlpha());
    PasteInto(canvas, leftImage, 0);
    if (T > 0 && middle.IsOk() && middle.GetWidth() > 0) {
        const wxImage tile = middle.ConvertToImage();
        // The last tile is cut to the remaining width. With a left end of 12, a middle of 5 and a
        // text of 23, whole tiles land at 12, 17, 22 and 27, a piece 3 wide at 32, and the right
        // end at 35.
        for (int x = 0; x < T; x += tile.GetWidth()) {
            const int w = std::min(tile.GetWidth(), T - x);
            PasteInto(canvas, w == tile.GetWidth() ? tile : tile.GetSubImage(wxRect(0, 0, w, tile.GetHeight())), lw + x);
        }
    }
    if (rw > 0)
        PasteInto(canvas, right.ConvertToImage(), lw + T);
    return wxBitmap(canvas);
}

void SkWordButton::SetLabel(const wxString &text, const wxFont &font)
{
    // Label and font must be in place before anything is composed, because ComposePicture measures
    // the text with them.
    label_ = text;
    wxControl::SetLabel(text);
    if (font.IsOk())
        SetFont(font);
    ComputeLabelX();
    ComputeLabelY();
    normal_[3] = ComposePicture(normal_[0], normal_[1], normal_[2]);
    // The normal picture alone sets the button's size and is the source of the greyed one; without
    // it the size stays as it was.
    if (normal_[3].IsOk()) {
        SetSize(normal_[3].GetSize());
        disabled_ = wxBitmap(normal_[3].ConvertToImage().ConvertToDisabled(100));
    } else {
        disabled_ = wxBitmap();
    }
    // An absent state keeps an invalid bitmap here, which DrawPicture takes as the sign to use the
    // normal picture.
    current_[3] = current_[0].IsOk() ? ComposePicture(current_[0], current_[1], current_[2]) : wxBitmap();
    pressed_[3] = pressed_[0].IsOk() ? ComposePicture(pressed_[0], pressed_[1], pressed_[2]) : wxBitmap();
    Refresh(false);
}

bool SkWordButton::SetBackgroundColour(const wxColour &colour)
{
    // Leaves the parent slice mode: a colour set after SetParentBackground replaces the slice.
    backgroundMode_ = PlainColour;
    return SkStateButton::SetBackgroundColour(colour);
}

void SkWordButton::DrawBackground(wxDC &dc)
{
    const wxSize size = GetClientSize();
    switch (backgroundMode_) {
    case ParentSlice: {
        const wxBitmap &parent = background_[0];
        // The rectangle is in the parent's coordinates, so it can be used directly as the place to
        // cut in the parent's picture.
        const wxRect rect = GetRect();
        if (rect != cachedRect_) {
            cachedRect_ = rect;
            background_[1] = wxBitmap();
            if (parent.IsOk()) {
                wxRect clip = rect;
                // A button at x = 750, 100 wide, over a picture 800 wide gets a slice of 50
                // columns.
                clip.width = std::min(clip.width, parent.GetWidth() - clip.x);
                clip.height = std::min(clip.height, parent.GetHeight() - clip.y);
                // GetSubBitmap accepts only a rectangle inside the picture; a button starting left
                // of or above it, or wholly past it, gets no slice.
                if (clip.x >= 0 && clip.y >= 0 && clip.width > 0 && clip.height > 0)
                    background_[1] = parent.GetSubBitmap(clip);
            }
        }
        if (background_[1].IsOk())
            dc.DrawBitmap(background_[1], 0, 0, true);
        break;
    }
    case TiledStrip: {
        const wxBitmap &parent = background_[0];
        if (!parent.IsOk() || size.x <= 0)
            break;
        // Only the strip under the button is needed; tile the parent across it.
        const int top = GetPosition().y;
        // Drawing at `-top` brings the picture's row at the button's upper edge to row 0, while
        // the columns repeat from the button's own left edge.
        for (int x = 0; x < size.x; x += parent.GetWidth())
            dc.DrawBitmap(parent, x, -top, false);
        break;
    }
    case PlainColour:
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, size.x, size.y);
        break;
    }
}

void SkWordButton::DrawPicture(wxDC &dc)
{
    const wxBitmap *picture = &normal_[3];
    if (state_ == ButtonCurrent && current_[3].IsOk())
        picture = &current_[3];
    else if (state_ == ButtonPressed && pressed_[3].IsOk())
        picture = &pressed_[3];
    else if (state_ == ButtonDisabled && disabled_.IsOk())
        picture = &disabled_;
    if (picture->IsOk())
        dc.DrawBitmap(*picture, 0, 0, true);
}

void SkWordButton::Render(wxDC &dc)
{
    // Back to front: each layer is drawn over the one before it.
    DrawBackground(dc);
    DrawPicture(dc);
    if (!label_.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(label_, labelX_, labelY_);
    }
}

void SkWordButton::OnPaint(wxPaintEvent &)
{
    wxAutoBufferedPaintDC dc(this);
    // What the slice does not cover (a button reaching past the parent picture)
    // shows the button's own colour rather than stale buffer contents.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    Render(dc);
}
