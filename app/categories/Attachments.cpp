// Message attachments: the files the conversations name, as thumbnails.
#include "CategoryParts.h"

#include "Exporter.h"
#include "ItemMakers.h"
#include "ItemModel.h"

#include <wx/intl.h>

const Category &AttachmentsCategory()
{
    static const Category category = [] {
        Category c;
        c.kind = KindMessageAttachments;
        // TRANSLATORS: a category of the tree; keep it short, the tree is narrow
        c.name = wxTRANSLATE("Attachments");
        c.fileName = "Attachments";
        c.word = "attachments";
        c.icon = "image/content/message_attachment.png";
        c.scanOrder = 7;
        c.flags = CategoryPicture | CategoryMedia;
        c.formats = FormatMedia;
        c.makeItem = MakePhoto;
        c.columns = PhotoColumns();
        c.listDate = PhotoListDate;
        return c;
    }();
    return category;
}
