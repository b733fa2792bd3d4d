#include "SubmenuClick.h"

#include <wx/menuitem.h>

// The toolkit's GTK port only: other ports open a submenu on a click anyway.
#if defined(__WXGTK__)
#include <gtk/gtk.h>

namespace {

gboolean OnEntryReleased(GtkWidget *entry, GdkEventButton *event, gpointer)
{
    GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(entry));
    if (event->button != 1 || submenu == nullptr || gtk_widget_get_mapped(submenu))
        return FALSE;
    // Activating an entry that owns a submenu pops that submenu up.
    gtk_widget_activate(entry);
    return TRUE;
}

}  // namespace

void OpenSubmenuOnClick(wxMenuItem *item)
{
    if (GtkWidget *entry = item->GetMenuItem())
        g_signal_connect(entry, "button-release-event", G_CALLBACK(OnEntryReleased), nullptr);
}
#else
void OpenSubmenuOnClick(wxMenuItem *) {}
#endif
