// The custom event types, made once during static initialisation.
#include "Events.h"

wxDEFINE_EVENT(EVT_UPDATE_RESULT, wxCommandEvent);
wxDEFINE_EVENT(EVT_LANGUAGE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_ADD_ROWS, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(SkThreadEvent, wxThreadEvent);

SkThreadEvent::SkThreadEvent(wxEventType type, int id) : wxThreadEvent(type, id) {}

wxEvent *SkThreadEvent::Clone() const
{
    // wxThreadEvent's copy makes its string thread-safe; the payload pointer
    // is handed on as it is (the receiver owns it).
    return new SkThreadEvent(*this);
}
