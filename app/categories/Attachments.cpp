// Message attachments: the files the conversations name, as thumbnails.
#include "CategoryParts.h"

#include <wx/intl.h>

const Category &AttachmentsCategory()
{
    static const Category category = [] {
        Category c = PictureCategory(KindMessageAttachments);
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        c.name = wxTRANSLATE("Attachments");
        c.fileName = "Attachments";
        c.word = "attachments";
        c.icon = "image/content/message_attachment.png";
        c.scanOrder = 7;
        return c;
    }();
    return category;
}
