// restavio-cli backup: a backup of the connected device, made with the
// device tools, with its progress on the terminal.
#ifndef RESTAVIO_CLI_BACKUP_H
#define RESTAVIO_CLI_BACKUP_H

struct CliOptions;

// The exit status: 0 when the backup completed, 1 when it failed or was
// cancelled (SIGINT, SIGTERM), 2 for a usage error or missing tools.
int MakeBackup(const CliOptions &options);

#endif
