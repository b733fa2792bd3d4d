// "Make a backup…": the connected devices, the folder the backup goes to,
// the backup's progress with Cancel, and what came of it.
#ifndef RESTAVIO_DEVICE_BACKUP_DIALOG_H
#define RESTAVIO_DEVICE_BACKUP_DIALOG_H

#include <string>

class wxWindow;

// Shows the dialog until the user closes it. Returns the folder the finished
// backup was made in (`defaultFolder` or one the user chose), or "" when no
// backup was completed.
std::string RunDeviceBackupDialog(wxWindow *parent, const std::string &defaultFolder);

#endif
