// Reading and writing the remembered backup folders.
#include "BackupFolders.h"

#include "Paths.h"
#include "ZVTool.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cstdio>

// Works on its own copy, so the caller's text stays as it was. The reader, RememberBackupFolder
// and ForgetBackupFolder all pass folders through here, which is why "/a/b/" and "/a/b" count as
// one folder in their plain text comparisons.
std::string WithoutTrailingSeparators(std::string folder)
{
    // The size test keeps the root "/" whole and keeps back() off an empty string; "//" ends as
    // "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string FolderName(const std::string &folder)
{
    const std::string path = WithoutTrailingSeparators(folder);
    // "/a/b/" has become "/a/b" here, its last slash is at 2, and the name is "b". For the root
    // the slash is at 0 and the name comes out empty.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

wxString GetBackupFoldersPath()
{
    return GetUserDataFolder() + "/backup-folders.txt";
}

std::vector<std::string> ReadBackupFolders(const wxString &path)
{
    std::vector<std::string> folders;
    const wxString file = path.empty() ? GetBackupFoldersPath() : path;
    ZVFile in{ZVOpenFile(file.utf8_str(), "rb")};
    if (!in)
        return folders;
    std::string line;
    // A settings file is small; a huge one is not ours and is read no further.
    size_t total = 0;
    const size_t kLimit = 1 << 20;
    for (int c = std::fgetc(in.get());; c = std::fgetc(in.get())) {
        // The end of the file takes the same path as a line break, so a last line without one is
        // still read.
        if (c == EOF || c == '\n') {
            // The carriage return has to go first: behind it, the slash of "/a/\r" would not be
            // seen as trailing.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            line = WithoutTrailingSeparators(line);
            if (!line.empty() && line[0] == '/' && std::find(folders.begin(), folders.end(), line) == folders.end())
                folders.push_back(line);
            line.clear();
            if (c == EOF)
                break;
            continue;
        }
        // Line breaks are not counted. The line being read when the limit of 1,048,576 bytes is
        // passed is dropped, so a path cut short never enters the list.
        if (++total > kLimit)
            break;
        line.push_back(static_cast<char>(c));
    }
    return folders;
}

bool WriteBackupFolders(const std::vector<std::string> &folders, const wxString &path)
{
    const wxString file = path.empty() ? GetBackupFoldersPath() : path;
    // Written beside and then moved over the old file, so a full disk or a
    // crash never leaves half a list.
    const wxString fresh = file + ".new";
    {
        ZVFile out{ZVOpenFile(fresh.utf8_str(), "wb")};
        if (!out)
            return false;
        for (const std::string &folder : folders) {
            if (std::fwrite(folder.data(), 1, folder.size(), out.get()) != folder.size() ||
                std::fputc('\n', out.get()) == EOF) {
                out.reset();
                std::remove(fresh.utf8_str());
                return false;
            }
        }
        // fwrite may only have filled the buffer, so a full disk can show up as late as this
        // flush.
        if (std::fflush(out.get()) != 0 || std::ferror(out.get())) {
            out.reset();
            std::remove(fresh.utf8_str());
            return false;
        }
        // release() gives the file up first, so that it is not closed a second time at the end of
        // the block. Closing can still report a failed write, hence the check.
        if (std::fclose(out.release()) != 0) {
            std::remove(fresh.utf8_str());
            return false;
        }
    }
    if (std::rename(fresh.utf8_str(), file.utf8_str()) != 0) {
        std::remove(fresh.utf8_str());
        return false;
    }
    return true;
}

bool RememberBackupFolder(const std::string &folder, const wxString &path)
{
    const std::string clean = WithoutTrailingSeparators(folder);
    // The file holds one path a line: a line break would split the name in two, and a relative
    // path would be skipped by the next read. Both are refused here.
    if (clean.empty() || clean[0] != '/' || clean.find('\n') != std::string::npos || clean.find('\r') != std::string::npos)
        return false;
    std::vector<std::string> folders = ReadBackupFolders(path);
    if (std::find(folders.begin(), folders.end(), clean) != folders.end())
        return true;
    folders.push_back(clean);
    return WriteBackupFolders(folders, path);
}

bool ForgetBackupFolder(const std::string &folder, const wxString &path)
{
    const std::string clean = WithoutTrailingSeparators(folder);
    std::vector<std::string> folders = ReadBackupFolders(path);
    // This is the algorithm, not the file call used above: it moves the folders that stay to the
    // front and returns their new end. If that is the old end, nothing matched and the file is not
    // rewritten.
    const auto end = std::remove(folders.begin(), folders.end(), clean);
    if (end == folders.end())
        return true;
    folders.erase(end, folders.end());
    return WriteBackupFolders(folders, path);
}

wxString FolderText(const std::string &folder)
{
    // Desktop file names are UTF-8 whatever the process's locale says.
    wxString text = wxString::FromUTF8(folder.data(), folder.size());
    if (text.empty() && !folder.empty()) {
        // Not valid in the file-name encoding: show every valid part, with a
        // replacement character for each byte that is not.
        for (size_t i = 0; i < folder.size();) {
            const unsigned char c = static_cast<unsigned char>(folder[i]);
            // The length of the UTF-8 sequence, from its first byte: 0x41 gives 1, 0xC3 (top bits
            // 110) 2, 0xE2 (1110) 3, 0xF0 (11110) 4. A continuation byte such as 0x80 gives 0.
            size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            wxString part;
            if (n > 0 && i + n <= folder.size())
                part = wxString::FromUTF8(folder.data() + i, n);
            // Also reached when the sequence runs past the end or does not decode. Only one byte
            // is skipped, since the next may start a valid character: "a", 0xFF, "b" shows as "a",
            // the replacement character, "b".
            if (part.empty()) {
                text += wxUniChar(0xFFFD);
                ++i;
            } else {
                text += part;
                i += n;
            }
        }
    }
    return text;
}

std::string FolderBytes(const wxString &folder)
{
    // Text that FolderText had to repair does not turn back into the original bytes, so keep the
    // bytes themselves wherever the folder is to be opened.
    const wxCharBuffer bytes = folder.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}
