// Three-slice text button: the middle of each state picture repeats under the label.
#include "SkWordButton.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "SkinPicture.h"

wxIMPLEMENT_DYNAMIC_CLASS(SkWordButton, SkStateButton);

wxBEGIN_EVENT_TABLE(SkWordButton, SkStateButton)
    EVT_PAINT(SkWordButton::OnPaint)
wxEND_EVENT_TABLE()

namespace {

// Copies `piece` into `canvas` at (x, 0), alpha included; the canvas starts transparent.
void PasteInto(wxImage &canvas, const wxImage &piece, int x)
{
    const int w = std::min(piece.GetWidth(), canvas.GetWidth() - x);
    const int h = std::min(piece.GetHeight(), canvas.GetHeight());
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

wxImage TransparentCanvas(int w, int h, bool withAlpha)
{
    wxImage canvas(std::max(w, 1), std::max(h, 1), true);
    if (withAlpha) {
        canvas.SetAlpha();
        std::fill_n(canvas.GetAlpha(), size_t(canvas.GetWidth()) * canvas.GetHeight(), 0);
    }
    return canvas;
}

}  // namespace

bool SkWordButton::Create(wxWindow *parent, wxWindowID id, const wxPoint &pos)
{
    m_backgroundMode = PlainColour;
    m_labelX = m_labelY = 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE))
        return false;
    return true;
}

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
    for (wxBitmap *set : {m_normal, m_current, m_pressed})
        for (int i = 0; i < 4; ++i)
            set[i] = wxBitmap();
    if (normal.IsOk())
        cut(normal, m_normal);
    if (current.IsOk())
        cut(current, m_current);
    if (pressed.IsOk())
        cut(pressed, m_pressed);
}

void SkWordButton::SetParentBackground(const wxBitmap &picture)
{
    m_backgroundMode = ParentSlice;
    m_background[0] = picture;
    m_background[1] = wxBitmap();
    m_cachedRect = wxRect();
}

int SkWordButton::LabelTextWidth() const
{
    return m_label.empty() ? 0 : GetTextExtent(m_label).x;
}

int SkWordButton::LabelTextHeight() const
{
    return GetTextExtent(m_label.empty() ? wxString("Ag") : m_label).y;
}

void SkWordButton::ComputeLabelX()
{
    m_labelX = m_normal[0].IsOk() ? m_normal[0].GetWidth() : 0;
}

void SkWordButton::ComputeLabelY()
{
    // Kept as SetLabelOffsetY gave it.
}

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
        for (int x = 0; x < T; x += tile.GetWidth()) {
            const int w = std::min(tile.GetWidth(), T - x);
            PasteInto(canvas, w == tile.GetWidth() ? tile : tile.GetSubImage(wxRect(0, 0, w, tile.GetHeight())),
                      lw + x);
        }
    }
    if (rw > 0)
        PasteInto(canvas, right.ConvertToImage(), lw + T);
    return wxBitmap(canvas);
}

void SkWordButton::SetLabel(const wxString &text, const wxFont &font)
{
    m_label = text;
    wxControl::SetLabel(text);
    if (font.IsOk())
        SetFont(font);
    ComputeLabelX();
    ComputeLabelY();
    m_normal[3] = ComposePicture(m_normal[0], m_normal[1], m_normal[2]);
    if (m_normal[3].IsOk()) {
        SetSize(m_normal[3].GetSize());
        m_disabled = wxBitmap(m_normal[3].ConvertToImage().ConvertToDisabled(100));
    } else {
        m_disabled = wxBitmap();
    }
    m_current[3] = m_current[0].IsOk() ? ComposePicture(m_current[0], m_current[1], m_current[2]) : wxBitmap();
    m_pressed[3] = m_pressed[0].IsOk() ? ComposePicture(m_pressed[0], m_pressed[1], m_pressed[2]) : wxBitmap();
    Refresh(false);
}

bool SkWordButton::SetBackgroundColour(const wxColour &colour)
{
    m_backgroundMode = PlainColour;
    return SkStateButton::SetBackgroundColour(colour);
}

void SkWordButton::DrawBackground(wxDC &dc)
{
    const wxSize size = GetClientSize();
    switch (m_backgroundMode) {
    case ParentSlice: {
        const wxBitmap &parent = m_background[0];
        const wxRect rect = GetRect();
        if (rect != m_cachedRect) {
            m_cachedRect = rect;
            m_background[1] = wxBitmap();
            if (parent.IsOk()) {
                wxRect clip = rect;
                clip.width = std::min(clip.width, parent.GetWidth() - clip.x);
                clip.height = std::min(clip.height, parent.GetHeight() - clip.y);
                if (clip.x >= 0 && clip.y >= 0 && clip.width > 0 && clip.height > 0)
                    m_background[1] = parent.GetSubBitmap(clip);
            }
        }
        if (m_background[1].IsOk())
            dc.DrawBitmap(m_background[1], 0, 0, true);
        break;
    }
    case TiledStrip: {
        const wxBitmap &parent = m_background[0];
        if (!parent.IsOk() || size.x <= 0)
            break;
        // Only the strip under the button is needed; tile the parent across it.
        const int top = GetPosition().y;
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
    const wxBitmap *picture = &m_normal[3];
    if (m_state == ButtonCurrent && m_current[3].IsOk())
        picture = &m_current[3];
    else if (m_state == ButtonPressed && m_pressed[3].IsOk())
        picture = &m_pressed[3];
    else if (m_state == ButtonDisabled && m_disabled.IsOk())
        picture = &m_disabled;
    if (picture->IsOk())
        dc.DrawBitmap(*picture, 0, 0, true);
}

void SkWordButton::Render(wxDC &dc)
{
    DrawBackground(dc);
    DrawPicture(dc);
    if (!m_label.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_label, m_labelX, m_labelY);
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
