// Every private temporary folder the library holds, in one process-wide
// list, so that none outlives the program: each is removed when its owner
// goes, and whatever is still listed is removed at exit, including an exit
// through quick_exit (the program's way out while a scan still runs).
#ifndef ZV_PRIVATEFOLDERS_H
#define ZV_PRIVATEFOLDERS_H

#include <string>

namespace zvib {

// A new folder of mode 0700 under $TMPDIR (or /tmp), listed until
// ForgetPrivateFolder; "" on failure.
std::string MakePrivateFolder();

// Removes the folder with the files directly in it and takes it off the list.
void RemovePrivateFolder(const std::string &path);

// Removes the folders that processes no longer running left behind: one
// killed outright never removes its own. Runs whenever a service is made.
void RemoveStalePrivateFolders();

// Removes every listed folder, and makes no new ones from then on. Runs by
// itself at exit and quick_exit.
void RemoveAllPrivateFolders();

// A private temporary folder (mode 0700), removed with everything in it when
// destroyed, and at exit if it still exists then.
class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

}  // namespace zvib

#endif
