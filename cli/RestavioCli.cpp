// restavio-cli: lists the backups, exports one of them and searches it,
// through the same library and the same export and search code as the
// program's window.
#include "CliBackup.h"
#include "CliOptions.h"
#include "CliProgress.h"

#include "BackupFolders.h"
#include "BackupListing.h"
#include "DateRangeItems.h"
#include "ExportItems.h"
#include "ExportRequest.h"
#include "Exporter.h"
#include "ItemModel.h"
#include "KindTable.h"
#include "OutputFolder.h"
#include "PlistTree.h"
#include "RecordCollector.h"
#include "RecoveryService.h"
#include "SearchIndex.h"
#include "ZVFileDescriptor.h"
#include "ZVTempFolders.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <wx/init.h>
#include <wx/intl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

enum ExitCode { kAllWritten = 0, kSomeFailed = 1, kUsage = 2, kFound = 0, kNothingFound = 1 };

struct ServiceFree {
    void operator()(DataRecoveryService *s) const { FreeiDeviceBackupService(s); }
};

using Backups = std::vector<BackupEntry *>;

const char *Text(const char *s)
{
    return s ? s : "";
}

// The backup folder's own name: the last component of "…/<name>/".
std::string FolderName(const BackupEntry &e)
{
    return ::FolderName(Text(e.folder));
}

// A tab or line break inside a field would break the line format.
std::string Field(const char *text)
{
    std::string out = Text(text);
    for (char &c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

int Usage(const std::string &error)
{
    std::fprintf(stderr, "restavio-cli: %s\n\n%s", error.c_str(), CliUsage().c_str());
    return kUsage;
}

int ListBackups(const Backups &list)
{
    for (BackupEntry *e : list)
        std::printf("%s\t%s\t%s\t%s\t%s\n", Field(FolderName(*e).c_str()).c_str(), Field(e->deviceName).c_str(),
                    Field(e->lastBackupDate).c_str(), Field(e->serialNumber).c_str(),
                    e->isEncrypted ? "encrypted" : "plain");
    return kAllWritten;
}

// By folder name or a unique prefix of it; a name with a "/" is the
// backup's whole path, for two backups of the same name in different folders.
BackupEntry *FindBackup(const Backups &list, const std::string &name, std::string &error)
{
    const bool path = name.find('/') != std::string::npos;
    BackupEntry *exact = nullptr, *prefixed = nullptr;
    int exactCount = 0, prefixCount = 0;
    for (BackupEntry *e : list) {
        const std::string folder = path ? WithoutTrailingSeparators(Text(e->folder)) : FolderName(*e);
        if (folder == (path ? WithoutTrailingSeparators(name) : name)) {
            exact = e;
            ++exactCount;
        } else if (!path && folder.compare(0, name.size(), name) == 0) {
            prefixed = e;
            ++prefixCount;
        }
    }
    if (exactCount == 1)
        return exact;
    if (exactCount == 0 && prefixCount == 1)
        return prefixed;
    if (exactCount == 0 && prefixCount == 0)
        error = "no backup named \"" + name + "\" (see restavio-cli list)";
    else if (exactCount > 1)
        error = "\"" + name + "\" names backups in more than one folder; give the backup's whole path";
    else
        error = "\"" + name + "\" names more than one backup; give more of the name";
    return nullptr;
}

// The longest password taken; a longer one is refused, never cut.
constexpr size_t kMaxPassword = 4095;

enum class PasswordRead { Read, Unreadable, NotAFile, TooLong };

// The first line of the file, without its line end; the buffer is wiped.
// Only a regular file: a pipe with no writer would block for ever.
PasswordRead ReadPassword(const std::string &path, std::string &password)
{
    ZVFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return PasswordRead::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return PasswordRead::NotAFile;
    // Room for the longest password, its line end ("\r\n") and one byte
    // more, which tells a longer one.
    std::vector<char> buffer(kMaxPassword + 3, '\0');
    size_t got = 0;
    bool failed = false;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += size_t(n);
        if (std::memchr(buffer.data(), '\n', got))
            break;
    }
    fd.Reset();
    PasswordRead status = PasswordRead::Read;
    if (failed || got == 0) {
        status = PasswordRead::Unreadable;
    } else {
        const char *end = static_cast<const char *>(std::memchr(buffer.data(), '\n', got));
        size_t length = end ? size_t(end - buffer.data()) : got;
        if (length > 0 && buffer[length - 1] == '\r')
            --length;
        if (length > kMaxPassword || (!end && got == buffer.size()))
            status = PasswordRead::TooLong;
        else
            password.assign(buffer.data(), length);
    }
    std::fill(buffer.begin(), buffer.end(), '\0');
    return status;
}

bool Unlock(DataRecoveryService *service, BackupEntry *entry, const std::string &passwordFile)
{
    if (!service->UnlockBackup) {
        std::fprintf(stderr, "restavio-cli: encrypted backups cannot be opened by this version\n");
        return false;
    }
    std::string password;
    switch (ReadPassword(passwordFile, password)) {
    case PasswordRead::Read: break;
    case PasswordRead::Unreadable:
        std::fprintf(stderr, "restavio-cli: cannot read the password file %s\n", passwordFile.c_str());
        return false;
    case PasswordRead::NotAFile:
        std::fprintf(stderr, "restavio-cli: the password file %s is not a regular file\n", passwordFile.c_str());
        return false;
    case PasswordRead::TooLong:
        std::fprintf(stderr, "restavio-cli: the password in %s is longer than %zu bytes\n", passwordFile.c_str(),
                     kMaxPassword);
        return false;
    }
    const int32_t unlocked = service->UnlockBackup(entry, password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    if (unlocked == 1)
        return true;
    std::fprintf(stderr,
                 unlocked == 0 ? "restavio-cli: wrong password for the backup \"%s\"\n"
                               : "restavio-cli: the backup \"%s\" cannot be unlocked (its keys are missing or damaged)\n",
                 FolderName(*entry).c_str());
    return false;
}

// The backup the options name, unlocked when encrypted; null after saying
// why on standard error.
BackupEntry *OpenBackup(const CliOptions &o, DataRecoveryService *service, const Backups &list)
{
    std::string error;
    BackupEntry *entry = FindBackup(list, o.backup, error);
    if (!entry) {
        std::fprintf(stderr, "restavio-cli: %s\n", error.c_str());
        return nullptr;
    }
    if (entry->isEncrypted) {
        if (o.passwordFile.empty()) {
            std::fprintf(stderr, "restavio-cli: the backup \"%s\" is encrypted; give its password with --password-file\n",
                         FolderName(*entry).c_str());
            return nullptr;
        }
        if (!Unlock(service, entry, o.passwordFile))
            return nullptr;
    }
    return entry;
}

// The items of a kind as the window reads them.
ItemList *ReadItems(DataRecoveryService *service, BackupEntry *entry, int kind)
{
    const Category *category = FindKind(kind);
    zvib::PlistTree records(category && category->read ? category->read(entry) : service->ExtractKind(entry, kind));
    return ItemsFromRecordList(records.get(), kind);
}

int Search(const CliOptions &o, DataRecoveryService *service, const Backups &list)
{
    BackupEntry *entry = OpenBackup(o, service, list);
    if (!entry)
        return kUsage;
    std::vector<ItemListOwner> lists;
    SearchIndex index;
    for (int kind : o.kinds) {
        lists.emplace_back(ReadItems(service, entry, kind));
        index.Add(kind, *lists.back());
    }
    SearchOptions options;
    options.range = {o.since, o.until};
    const SearchResults results = index.Find(SearchQuery(o.text), options);
    for (const SearchHit &hit : results.hits) {
        size_t begin = hit.begin, end = hit.end;
        const std::string context = MatchInContext(hit.text, begin, end);
        // An all-day event's date is its day alone.
        const std::string date = hit.date.size() == 10 ? hit.date + " 00:00:00" : hit.date;
        std::printf("%s\t%s\t%s\t%s\n", KindWord(hit.kind), Field(date.c_str()).c_str(), Field(hit.who.c_str()).c_str(),
                    context.c_str());
    }
    return results.total > 0 ? kFound : kNothingFound;
}

int Export(const CliOptions &o, DataRecoveryService *service, const Backups &list)
{
    BackupEntry *entry = OpenBackup(o, service, list);
    if (!entry)
        return kUsage;
    std::vector<std::string> folders;
    for (BackupEntry *e : list)
        if (e->folder)
            folders.push_back(e->folder);
    // A missing folder is made, as other tools' output options do, but
    // never inside a backup.
    int makeError = 0;
    FolderProblem problem = MakeOutputFolder(o.out, folders, makeError);
    if (problem == FolderProblem::Missing) {
        std::fprintf(stderr, "restavio-cli: cannot create the output folder %s: %s\n", o.out.c_str(),
                     std::strerror(makeError));
        return kUsage;
    }
    if (problem == FolderProblem::None)
        problem = CheckOutputFolder(o.out, folders);
    if (problem != FolderProblem::None) {
        std::fprintf(stderr, "restavio-cli: %s: %s\n", o.out.c_str(), Utf8(FolderProblemText(problem)).c_str());
        return kUsage;
    }

    // Attachments go before messages, so that the messages page links the
    // copies already made instead of copying them again.
    std::vector<int> order;
    for (int kind : o.kinds)
        if (kind == KindMessageAttachments)
            order.push_back(kind);
    for (int kind : o.kinds)
        if (kind != KindMessageAttachments)
            order.push_back(kind);

    std::map<int, ItemListOwner> lists;
    auto itemsOf = [&](int kind) -> ItemList * {
        auto found = lists.find(kind);
        if (found != lists.end())
            return found->second.get();
        ItemList *items = ReadItems(service, entry, kind);
        lists[kind].reset(items);
        return items;
    };

    Progress progress;
    ExportResult total;
    total.folder = o.out;
    std::map<std::string, std::string> copied;
    const int64_t now = int64_t(std::time(nullptr));
    const DateRange range{o.since, o.until};
    for (size_t step = 0; step < order.size(); ++step) {
        const int kind = order[step];
        if (!(FormatsOfKind(kind) & o.formats))
            continue;
        progress.Show("[" + std::to_string(step + 1) + "/" + std::to_string(order.size()) + "] " + KindFileName(kind));
        std::vector<int32_t> every(itemsOf(kind)->size());
        for (size_t i = 0; i < every.size(); ++i)
            every[i] = int32_t(i);
        RangedItems ranged = ItemsInRange(kind, *itemsOf(kind), every, range);
        ExportRequest request;
        request.kind = kind;
        request.items = ranged.items;
        request.selected = std::move(ranged.selected);
        request.folder = total.folder;
        request.formats = o.formats;
        request.deviceName = wxString::FromUTF8(Text(entry->deviceName));
        request.exportTime = now;
        request.copiedAttachments = &copied;
        request.entry = entry;
        if (FindKind(kind)->Has(CategoryConversation) && (o.formats & FormatMedia))
            request.attachments = itemsOf(KindMessageAttachments);
        const ExportResult result = ExportKind(request);
        total.Add(result);
        // A kind's lists are not needed again once its files are out, except
        // the attachments that the messages page looks up.
        if (kind != KindMessageAttachments)
            lists.erase(kind);
    }
    progress.Done();
    // A category read only in part did not come out whole: it failed.
    zvib::PlistTree problems(service->ExtractKind(entry, KindReadProblems));
    for (uint32_t i = 0; problems && i < plist_array_get_size(problems.get()); ++i) {
        plist_t item = plist_array_get_item(problems.get(), i);
        uint64_t kind = 0, problem = 0;
        plist_get_uint_val(plist_dict_get_item(item, ZV_KEY_PROBLEM_KIND), &kind);
        plist_get_uint_val(plist_dict_get_item(item, ZV_KEY_PROBLEM_PROBLEM), &problem);
        if (std::find(order.begin(), order.end(), int(kind)) != order.end())
            total.Fail(wxString::FromUTF8(KindFileName(int(kind))), ReasonOfReadProblem(int32_t(problem)));
    }
    for (const ExportIssue &issue : total.issues)
        std::fprintf(stderr, "%s: %s: %s\n", issue.failed ? "failed" : "skipped", Utf8(issue.item).c_str(),
                     Utf8(issue.reason).c_str());
    if (total.skipped > 0)
        std::printf("%d written, %d failed, %d skipped\n", total.written, total.failed, total.skipped);
    else
        std::printf("%d written, %d failed\n", total.written, total.failed);
    return total.failed > 0 ? kSomeFailed : kAllWritten;
}

}  // namespace

int main(int argc, char **argv)
{
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(argc, argv, options, error))
        return Usage(error);
    if (options.command == CliOptions::Help) {
        std::fputs(CliUsage().c_str(), stdout);
        return kAllWritten;
    }

    // The toolkit gets no arguments: it would convert them to text and warn
    // about a path that is not UTF-8, which is ours to use as bytes.
    int toolkitArgc = 1;
    wxInitializer toolkit(toolkitArgc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "restavio-cli: cannot start\n");
        return kUsage;
    }
    if (options.command == CliOptions::Backup)
        return MakeBackup(options);
    // This run's copies of databases go however it ends (the library
    // removes those of ended runs).
    ZVPrepareTempCleanup();

    if (!options.root.empty()) {
        struct stat st {};
        const bool exists = ::stat(options.root.c_str(), &st) == 0;
        if (!exists || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr,
                         exists ? "restavio-cli: %s is not a folder\n" : "restavio-cli: the folder %s does not exist\n",
                         options.root.c_str());
            return kUsage;
        }
    }
    if (!options.root.empty())
        ::setenv("RESTAVIO_BACKUP_ROOT", options.root.c_str(), 1);
    std::unique_ptr<DataRecoveryService, ServiceFree> service(CreateDataRecoveryService());
    if (!service || !service->ListBackups || !service->ExtractKind) {
        std::fprintf(stderr, "restavio-cli: the backup library is not usable\n");
        return kUsage;
    }
    // The export reads stored files of encrypted backups through this table.
    SetRecoveryService(service.get());
    // The backups the window lists: the backup root, then the folders the
    // user added there.
    ListingRequest request;
    request.chosen = ReadBackupFolders();
    std::unique_ptr<BackupListing> listing = ListBackupFolders(request);
    for (const SearchedFolder &folder : listing->searched)
        if (folder.missing && !folder.isDefault)
            std::fprintf(stderr, "restavio-cli: the added backup folder %s cannot be found\n", folder.path.c_str());
    Backups list;
    for (const ListedBackup &backup : listing->backups)
        if (backup.fresh && backup.fresh->entry)
            list.push_back(backup.fresh->entry);
    int status = kUsage;
    switch (options.command) {
    case CliOptions::List: status = ListBackups(list); break;
    case CliOptions::Export: status = Export(options, service.get(), list); break;
    case CliOptions::Search: status = Search(options, service.get(), list); break;
    default: break;
    }
    listing.reset();
    SetRecoveryService(nullptr);
    std::fflush(stdout);
    return status;
}
