// How a message reads on screen and on its page: the device's placeholder
// characters for attachments become the attachments' names. Header only, so
// that the conversation view uses it without the program core.
#ifndef RESTAVIO_MESSAGE_TEXT_H
#define RESTAVIO_MESSAGE_TEXT_H

#include "ItemModel.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <functional>

// "[Attachment: name]", translated.
inline wxString AttachmentLabel(const wxString &name)
{
    // TRANSLATORS: %s is the file name of a picture or file sent in a message
    return wxString::Format(_("[Attachment: %s]"), name);
}

// The message's text without its object-replacement characters, followed by
// one AttachmentLabel line per attachment that `shownAsPicture` (when given)
// does not claim. A message of attachments alone reads as their labels.
inline wxString MessageDisplayText(const Message &message,
                                   const std::function<bool(const wxString &name)> &shownAsPicture = {})
{
    wxString text = message.text;
    text.Replace(wxString(wxUniChar(0xFFFC)), wxString());
    if (text.find_first_not_of(" \t\r\n") == wxString::npos)
        text.clear();
    for (const wxString &name : message.attachments) {
        if (shownAsPicture && shownAsPicture(name))
            continue;
        if (!text.empty())
            text += "\n";
        text += AttachmentLabel(name);
    }
    return text;
}

// Who sent a received message: the sender's name, else the address; "" for
// the owner's own messages.
inline wxString MessageSenderText(const Message &message)
{
    if (message.type != 0)
        return wxString();
    return message.senderName.empty() ? message.sender : message.senderName;
}

#endif
