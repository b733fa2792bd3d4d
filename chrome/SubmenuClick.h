// The toolkit opens a submenu when the pointer rests on its entry; this makes
// a click on the entry open it too, as users expect of a menu they clicked open.
#ifndef RESTAVIO_SUBMENU_CLICK_H
#define RESTAVIO_SUBMENU_CLICK_H

class wxMenuItem;

void OpenSubmenuOnClick(wxMenuItem *item);

#endif
