// The main window's caption strip: dragging, minimize, close and the
// settings menu with help, languages, support, update check and about.
#ifndef TITLE_WINDOW_H
#define TITLE_WINDOW_H

#include <wx/bitmap.h>
#include <wx/control.h>

class wxMenu;
class SkBitmapButton;

class TitleWindow : public wxControl {
public:
    TitleWindow() = default;
    ~TitleWindow() override;

    // Takes ownership of the background slice.
    bool Create(wxBitmap *background, wxWindow *parent, const wxPoint &pos);

    // Takes ownership of the background slice, as wide as the window now
    // is; the buttons keep to the right end.
    void LayOut(wxBitmap *background);

    // Builds the settings menu as it is shown (the caller owns it).
    wxMenu *BuildSettingsMenu() const;

    // The seven languages of the menu: texts and toolkit identifiers.
    static constexpr int kLanguageCount = 7;
    static const int kLanguageIds[kLanguageCount];
    static const char *const kLanguageNames[kLanguageCount];

    SkBitmapButton *GetSettingsButton() const { return settingsButton_; }
    SkBitmapButton *GetMinimizeButton() const { return minimizeButton_; }
    SkBitmapButton *GetCloseButton() const { return closeButton_; }

    // The toolkit language whose menu item is checked.
    int currentLanguage = 0;

protected:
    void OnPaint(wxPaintEvent &event);
    void OnCloseButton(wxCommandEvent &event);
    void OnMinimizeButton(wxCommandEvent &event);
    void OnSettingsButton(wxCommandEvent &event);
    void OnMenuCommand(wxCommandEvent &event);
    void OnLanguage(wxCommandEvent &event);
    void OnLeftDown(wxMouseEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnLeftUp(wxMouseEvent &event);
    void OnLeftDClick(wxMouseEvent &event);
    void OnCaptureLost(wxMouseCaptureLostEvent &event);

private:
    int dragOffsetX_ = 0;
    int dragOffsetY_ = 0;
    SkBitmapButton *settingsButton_ = nullptr;
    SkBitmapButton *minimizeButton_ = nullptr;
    SkBitmapButton *closeButton_ = nullptr;
    wxBitmap *background_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(TitleWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
