#pragma once

class wxMenuItem;

// The toolkit opens a submenu when the pointer rests on its entry; this makes
// a click on the entry open it too, as users expect of a menu they clicked open.
void OpenSubmenuOnClick(wxMenuItem *item);
