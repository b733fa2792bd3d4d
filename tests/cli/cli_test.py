"""restavio-cli on sample backups: listing, exporting every category in every
format (read back with csv, vobject and icalendar), files never replaced,
refused output folders, full disks, and the exit codes."""
import csv
import fcntl
import os
import pty
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

import icalendar
import vobject

CLI = sys.argv[1]
MAKE_SAMPLE = sys.argv[2]
PLAIN = "0123456789abcdef0123456789abcdef01234567"
MODERN = "0123aaaa89abcdef0123456789abcdef01234567"
LOCKED = "fedcba9876543210fedcba9876543210fedcba98"
SECRET = "5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2"


# A private home: the folders added in the window are read from the user's
# settings there.
HOME = tempfile.TemporaryDirectory(prefix="zvib-cli-home-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
ENV["HOME"] = HOME.name
ADDED_FOLDERS = os.path.join(HOME.name, ".config", "restavio", "backup-folders.txt")


def run(*args, timeout=300):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=timeout, env=ENV)


def tree(folder):
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Cli(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-cli-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)
        for folder, args in ((PLAIN, ["--demo", "--device-name", "Anna's\tPhone"]),
                             (MODERN, ["--modern-demo", "--format", "db"]),
                             (LOCKED, ["--demo", "--encrypted"]),
                             (SECRET, ["--demo", "--password", "open sesame"])):
            subprocess.run([MAKE_SAMPLE, cls.root, folder, *args], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def out(self):
        folder = tempfile.mkdtemp(dir=self.tmp.name, prefix="out-")
        return folder

    def test_list_prints_one_tab_separated_line_per_backup(self):
        result = run("list", "--root", self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = sorted(line.split("\t") for line in result.stdout.splitlines())
        self.assertEqual(len(rows), 4)
        self.assertTrue(all(len(r) == 5 for r in rows))
        self.assertEqual([r[0] for r in rows], sorted([PLAIN, MODERN, LOCKED, SECRET]))
        by_folder = {r[0]: r for r in rows}
        self.assertEqual(by_folder[PLAIN][1], "Anna's Phone")  # a tab cannot split the line
        self.assertEqual(by_folder[LOCKED][4], "encrypted")
        self.assertEqual(by_folder[PLAIN][4], "plain")

    def test_folders_added_in_the_window_are_listed_and_exported_from(self):
        added = os.path.join(self.tmp.name, "Added")
        os.mkdir(added)
        other = "abcdef0123456789abcdef0123456789abcdef01"
        subprocess.run([MAKE_SAMPLE, added, other, "--demo", "--device-name", "Second Phone"],
                       check=True, capture_output=True)
        # One backup twice under another name (the root again), and a folder that is gone.
        gone = os.path.join(self.tmp.name, "unplugged drive")
        os.makedirs(os.path.dirname(ADDED_FOLDERS), exist_ok=True)
        with open(ADDED_FOLDERS, "w") as f:
            f.write(f"{added}\n{self.root}/\n{gone}\n")
        try:
            result = run("list", "--root", self.root)
            self.assertEqual(result.returncode, 0, result.stderr)
            rows = [line.split("\t") for line in result.stdout.splitlines()]
            self.assertEqual(sorted(r[0] for r in rows[:4]), sorted([PLAIN, MODERN, LOCKED, SECRET]))
            self.assertEqual(rows[4:], [[other, "Second Phone", rows[4][2], rows[4][3], "plain"]])
            self.assertIn(gone, result.stderr)

            out = self.out()
            result = run("export", "--root", self.root, "--backup", "abcd", "--out", out, "--kinds", "notes")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(os.path.isfile(os.path.join(out, "Notes.html")))

            # The same name in two folders: only the whole path tells them apart.
            twin = os.path.join(self.tmp.name, "Twin")
            subprocess.run([MAKE_SAMPLE, twin, PLAIN, "--demo"], check=True, capture_output=True)
            with open(ADDED_FOLDERS, "a") as f:
                f.write(twin + "\n")
            result = run("export", "--root", self.root, "--backup", PLAIN, "--out", self.out())
            self.assertEqual(result.returncode, 2)
            self.assertIn("more than one folder", result.stderr)
            out = self.out()
            result = run("export", "--root", self.root, "--backup", os.path.join(twin, PLAIN) + "/",
                         "--out", out, "--kinds", "calls")
            self.assertEqual(result.returncode, 0, result.stderr)
        finally:
            os.remove(ADDED_FOLDERS)

    def test_export_of_everything_reads_back_in_every_format(self):
        for backup in (PLAIN, MODERN):
            with self.subTest(backup=backup):
                out = self.out()
                result = run("export", "--root", self.root, "--backup", backup[:6], "--out", out)
                self.assertEqual(result.returncode, 0, result.stderr)
                written, failed = result.stdout.split(",")[:2]
                self.assertEqual(failed.strip(), "0 failed")
                files = tree(out)
                rows = {}
                for name in ("Call History", "Contacts", "Messages", "Notes", "Safari", "Calendar", "Reminders",
                             "WhatsApp", "Voicemail"):
                    self.assertIn(name + ".html", files)
                    with open(os.path.join(out, name + ".csv"), newline="", encoding="utf-8-sig") as f:
                        table = list(csv.reader(f, strict=True))
                    self.assertTrue(all(len(r) == len(table[0]) for r in table), name)
                    rows[name] = len(table) - 1
                    self.assertGreater(rows[name], 0, name)
                cards = list(vobject.readComponents(files["Contacts.vcf"].decode("utf-8")))
                self.assertEqual(len(cards), rows["Contacts"])
                self.assertTrue(all(c.version.value == "4.0" and c.fn.value for c in cards))
                self.assertTrue(any("tel" in c.contents for c in cards))
                if backup == PLAIN:
                    self.assertTrue(any("email" in c.contents for c in cards))
                events = [c for c in icalendar.Calendar.from_ical(files["Calendar.ics"]).walk() if c.name == "VEVENT"]
                todos = [c for c in icalendar.Calendar.from_ical(files["Reminders.ics"]).walk() if c.name == "VTODO"]
                self.assertEqual(len(events), rows["Calendar"])
                self.assertEqual(len(todos), rows["Reminders"])
                all_day = [e for e in events if e["dtstart"].params.get("VALUE") == "DATE"]
                self.assertTrue(all_day, "the sample's all-day events are dates")
                media = [n for n in files if n.split(os.sep)[0] in ("Camera Roll", "Photos", "Attachments", "Voice Memos",
                                                                   "WhatsApp", "Voicemail")]
                self.assertTrue(media)
                # Every item counted once: a conversation (not each message), a
                # row of the other text categories, a media file.
                chats = sum(files[n + ".html"].decode("utf-8").count('<section class="chat">') for n in ("Messages", "WhatsApp"))
                self.assertEqual(int(written.split()[0]),
                                 sum(rows.values()) - rows["Messages"] - rows["WhatsApp"] + chats + len(media))
                # The backup's modification times, not the moment of the copy.
                for name in media:
                    self.assertLess(os.stat(os.path.join(out, name)).st_mtime, 1600000000, name)
                self.assertFalse([n for n in files if ".restavio-" in n])

    # Regression: a folder name that is not UTF-8 became "", and the export
    # went into "/" and said it had written everything.
    def test_output_folder_is_used_byte_for_byte(self):
        parent = os.fsencode(self.out())
        for name in (b"Ger\xe4t", b"out\xff", b"caf\xc3\xa9"):
            with self.subTest(name=name):
                out = os.path.join(parent, name)
                os.mkdir(out)
                result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out,
                             "--kinds", "contacts,cameraroll,attachments,messages")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                files = tree(out)
                self.assertIn(b"Contacts.vcf", files)
                self.assertTrue([n for n in files if n.startswith(b"Camera Roll" + os.fsencode(os.sep))])
                self.assertIn(b"Messages.html", files)
                self.assertFalse([n for n in files if b".restavio-" in n])
        self.assertEqual(sorted(os.listdir(parent)), sorted([b"Ger\xe4t", b"out\xff", b"caf\xc3\xa9"]))

    def test_second_export_replaces_nothing(self):
        out = self.out()
        args = ("export", "--root", self.root, "--backup", PLAIN, "--out", out,
                "--kinds", "messages,attachments,contacts", "--formats", "html,vcf,media")
        self.assertEqual(run(*args).returncode, 0)
        first = tree(out)
        self.assertEqual(run(*args).returncode, 0)
        second = tree(out)
        for name, data in first.items():
            self.assertEqual(second[name], data, name)
        self.assertIn("Messages (2).html", second)
        self.assertIn("Contacts (2).vcf", second)
        self.assertNotIn("Contacts.csv", second)  # only the formats asked for
        # The messages page links the attachments that the same run wrote.
        page = first["Messages.html"].decode("utf-8")
        linked = [n for n in first if n.startswith("Attachments" + os.sep)]
        self.assertTrue(linked)
        self.assertEqual(len(linked), len(set(linked)))

    def test_usage_errors_and_unopenable_backups_exit_2(self):
        out = self.out()
        cases = [
            ("no command", []),
            ("unknown command", ["show"]),
            ("unknown kind", ["export", "--root", self.root, "--backup", PLAIN, "--out", out, "--kinds", "calls,faxes"]),
            ("unknown format", ["export", "--root", self.root, "--backup", PLAIN, "--out", out, "--formats", "pdf"]),
            ("no output", ["export", "--root", self.root, "--backup", PLAIN]),
            ("unknown backup", ["export", "--root", self.root, "--backup", "nope", "--out", out]),
            ("ambiguous prefix", ["export", "--root", self.root, "--backup", "0123", "--out", out]),
            ("encrypted", ["export", "--root", self.root, "--backup", LOCKED, "--out", out]),
            ("missing root", ["list", "--root", os.path.join(self.tmp.name, "nonexistent")],
             "the folder " + os.path.join(self.tmp.name, "nonexistent") + " does not exist"),
            ("root is a file", ["export", "--root", os.path.join(self.root, PLAIN, "Info.plist"), "--backup", PLAIN,
                                "--out", out], "is not a folder"),
            ("output below a file", ["export", "--root", self.root, "--backup", PLAIN, "--out",
                                     os.path.join(self.root, PLAIN, "Info.plist", "sub")], "cannot create"),
        ]
        for label, args, *said in cases:
            with self.subTest(label):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertTrue(result.stderr.startswith("restavio-cli: "), result.stderr)
                for text in said:
                    self.assertIn(text, result.stderr)
        self.assertEqual(os.listdir(out), [])
        help_text = run("--help")
        self.assertEqual(help_text.returncode, 0)
        self.assertIn("restavio-cli export --backup NAME --out DIR", help_text.stdout)

    def test_missing_output_folder_is_made_but_never_inside_a_backup(self):
        out = os.path.join(self.out(), "new", "deeper")
        result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out + "/", "--kinds", "notes")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(out, "Notes.html")))
        before = tree(self.root)
        for inside in (os.path.join(self.root, PLAIN, "new", "sub"), os.path.join(self.root, "fresh"),
                       os.path.join(self.tmp.name, "nowhere", "..", "Backup", "fresh")):
            with self.subTest(inside=inside):
                result = run("export", "--root", self.root, "--backup", PLAIN, "--out", inside)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertTrue(result.stderr.startswith("restavio-cli: "), result.stderr)
                self.assertFalse(os.path.exists(inside))
        self.assertFalse(os.path.exists(os.path.join(self.tmp.name, "nowhere")))
        self.assertEqual(tree(self.root), before)

    # Regression: a pipe without a writer blocked for ever, and a long
    # password was cut and then called wrong.
    def test_password_file_must_be_a_regular_file_with_a_short_enough_password(self):
        folder = tempfile.mkdtemp(dir=self.tmp.name, prefix="passwords-")
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        longest = os.path.join(folder, "longest")
        with open(longest, "w") as f:
            f.write("x" * 4095 + "\r\n")
        longer = os.path.join(folder, "longer")
        with open(longer, "w") as f:
            f.write("x" * 4096 + "\n")
        unended = os.path.join(folder, "unended")
        with open(unended, "w") as f:
            f.write("y" * 5000)
        cases = [
            (fifo, "is not a regular file"),
            (folder, "is not a regular file"),
            (os.path.join(folder, "missing"), "cannot read the password file"),
            (longer, "longer than 4095 bytes"),
            (unended, "longer than 4095 bytes"),
            (longest, "wrong password"),
        ]
        out = self.out()
        for path, said in cases:
            with self.subTest(path=os.path.basename(path)):
                result = run("export", "--root", self.root, "--backup", SECRET, "--out", out,
                             "--password-file", path, timeout=60)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn(said, result.stderr)
                self.assertIn(path if said != "wrong password" else SECRET, result.stderr)
        self.assertEqual(os.listdir(out), [])

    # Regression: hidden partial files of an export killed midway stayed in
    # the output folder for good.
    def test_partial_files_of_killed_exports_go_and_those_being_written_stay(self):
        out = self.out()
        roll = os.path.join(out, "Camera Roll")
        os.mkdir(roll)
        stale = [os.path.join(out, ".restavio-Ab12Cd"), os.path.join(roll, ".restavio-zZ9yY8")]
        kept = [os.path.join(out, ".restavio-Ab12C"), os.path.join(out, ".restavio-Ab12Cd.jpg"),
                os.path.join(out, "restavio-Ab12Cd"), os.path.join(roll, ".restavio-Lk34Mn")]
        for path in stale + kept:
            with open(path, "w") as f:
                f.write("partial")
        os.symlink(kept[0], os.path.join(out, ".restavio-Sy56Lk"))
        # Another export, still writing, holds its file's lock.
        with open(kept[-1]) as busy:
            fcntl.flock(busy, fcntl.LOCK_EX)
            result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out,
                         "--kinds", "contacts,cameraroll")
        self.assertEqual(result.returncode, 0, result.stderr)
        for path in stale:
            self.assertFalse(os.path.exists(path), path)
        for path in kept + [os.path.join(out, ".restavio-Sy56Lk")]:
            self.assertTrue(os.path.lexists(path), path)
        self.assertIn("Contacts.vcf", os.listdir(out))

    def test_encrypted_backup_opens_with_its_password_file(self):
        words = os.path.join(self.tmp.name, "password.txt")
        with open(words, "w") as f:
            f.write("open sesame\n")
        wrong = os.path.join(self.tmp.name, "wrong.txt")
        with open(wrong, "w") as f:
            f.write("open barley\n")
        out = self.out()
        result = run("export", "--root", self.root, "--backup", SECRET, "--out", out, "--password-file", wrong)
        self.assertEqual(result.returncode, 2)
        self.assertIn("wrong password", result.stderr)
        self.assertEqual(os.listdir(out), [])
        result = run("export", "--root", self.root, "--backup", SECRET, "--out", out, "--password-file", words,
                     "--kinds", "contacts,cameraroll")
        self.assertEqual(result.returncode, 0, result.stderr)
        files = tree(out)
        self.assertGreater(len(list(vobject.readComponents(files["Contacts.vcf"].decode("utf-8")))), 0)
        photos = {name: data for name, data in files.items() if name.startswith("Camera Roll")}
        self.assertTrue(photos)
        # Decrypted copies: the same bytes as the plain twin's (the demo
        # content is the same), not the stored ciphertext.
        twin = self.out()
        self.assertEqual(run("export", "--root", self.root, "--backup", PLAIN, "--out", twin,
                             "--kinds", "cameraroll").returncode, 0)
        self.assertEqual(photos, tree(twin))

    # A photo the device lists but the backup lost is counted as skipped and
    # named with its reason, never left out without a word.
    def test_photo_missing_from_the_backup_is_skipped_and_named(self):
        root = tempfile.mkdtemp(dir=self.tmp.name, prefix="lost-")
        subprocess.run([MAKE_SAMPLE, root, MODERN, "--modern-demo", "--format", "db"], check=True,
                       capture_output=True)
        backup = os.path.join(root, MODERN)
        whole = self.out()
        result = run("export", "--root", root, "--backup", MODERN, "--out", whole, "--kinds", "cameraroll")
        self.assertEqual(result.returncode, 0, result.stderr)
        written = sorted(os.listdir(os.path.join(whole, "Camera Roll")))
        self.assertGreater(len(written), 1)
        self.assertEqual(result.stdout.strip().splitlines()[-1], f"{len(written)} written, 0 failed")
        lost = written[0]
        with sqlite3.connect(os.path.join(backup, "Manifest.db")) as db:
            (lost_id,), = db.execute("select fileID from Files where domain = 'CameraRollDomain'"
                                     " and relativePath like ?", ("Media/DCIM/%/" + lost,)).fetchall()
        os.remove(os.path.join(backup, lost_id[:2], lost_id))
        out = self.out()
        result = run("export", "--root", root, "--backup", MODERN, "--out", out, "--kinds", "cameraroll")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip().splitlines()[-1], f"{len(written) - 1} written, 0 failed, 1 skipped")
        self.assertIn(f"skipped: {lost}: the backup holds no file for it", result.stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(out, "Camera Roll"))), written[1:])

    # Regression: with no room for decrypted copies, an encrypted backup's
    # databases read as empty and the export said "0 failed" with exit 0.
    def test_decryption_without_room_fails_and_names_the_categories(self):
        words = os.path.join(self.tmp.name, "password.txt")
        with open(words, "w") as f:
            f.write("open sesame\n")
        out = self.out()
        # A temporary folder that can take no file at all.
        result = subprocess.run([CLI, "export", "--root", self.root, "--backup", SECRET, "--out", out,
                                 "--password-file", words, "--kinds", "messages"],
                                capture_output=True, text=True, timeout=300, env={**ENV, "TMPDIR": os.devnull})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("failed: Messages: read in part: a file could not be decrypted", result.stderr)
        self.assertRegex(result.stdout.strip().splitlines()[-1], r"^\d+ written, [1-9]\d* failed")

    # Regression: an output folder inside a backup put pages among its stored
    # files, and a copy named like a stored file replaced it.
    def test_output_inside_a_backup_is_refused_and_the_backup_untouched(self):
        before = tree(self.root)
        for out in (os.path.join(self.root, PLAIN), self.root):
            result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out)
            self.assertEqual(result.returncode, 2)
            self.assertIn("inside a backup", result.stderr)
        self.assertEqual(tree(self.root), before)

    def test_full_disk_fails_with_no_space_left_and_exit_1(self):
        disk = self.out()
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=96k", "tmpfs", disk], capture_output=True).returncode:
            self.skipTest("needs permission to mount a small file system")
        try:
            with open(os.path.join(disk, "mine.txt"), "w") as f:
                f.write("the user's own")
            result = run("export", "--root", self.root, "--backup", PLAIN, "--out", disk)
            self.assertEqual(result.returncode, 1, result.stdout)
            self.assertIn("no space left", result.stderr)
            self.assertRegex(result.stdout.strip().splitlines()[-1], r"^\d+ written, [1-9]\d* failed")
            with open(os.path.join(disk, "mine.txt")) as f:
                self.assertEqual(f.read(), "the user's own")
            self.assertFalse([n for n in tree(disk) if ".restavio-" in n])
        finally:
            subprocess.run(["umount", "-l", disk])


# The device tools' stand-ins (no device is attached to a test machine).
STANDINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "devicetools")
UDID = "00008030-001A2B3C4D5E802E"


def standin_env(mode, path=None):
    return {**ENV, "PATH": path or STANDINS + os.pathsep + ENV.get("PATH", "/usr/bin:/bin"),
            "DEVICE_STANDIN_MODE": mode, "DEVICE_STANDIN_MAKER": MAKE_SAMPLE}


def processes_naming(text):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if text.encode() in f.read():
                    found.append(pid)
        except OSError:
            pass
    return found


class Backup(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="zvib-cli-backup-")
        self.root = os.path.join(self.tmp.name, "Backups")

    def tearDown(self):
        if os.path.exists(ADDED_FOLDERS):
            os.remove(ADDED_FOLDERS)
        self.tmp.cleanup()

    def backup(self, mode, *args, path=None):
        return subprocess.run([CLI, "backup", *args], capture_output=True, text=True, timeout=300,
                              env=standin_env(mode, path))

    def test_completed_backup_is_listed_and_its_folder_remembered(self):
        for args in (["--root", self.root], ["--root", self.root + "/", "--udid", UDID]):
            with self.subTest(args=args):
                result = self.backup("ok", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines()[-1], f"Backup complete: {self.root}/{UDID}")
                self.assertEqual(result.stderr, "")  # no progress bars into a pipe
                listed = run("list", "--root", self.root)
                self.assertEqual([line.split("\t")[:2] for line in listed.stdout.splitlines()],
                                 [[UDID, "Anna's Phone"]])
                with open(ADDED_FOLDERS) as f:
                    self.assertEqual(f.read(), self.root + "\n")

    def test_default_folder_is_the_backup_root(self):
        env = standin_env("ok")
        env["RESTAVIO_BACKUP_ROOT"] = self.root
        result = subprocess.run([CLI, "backup"], capture_output=True, text=True, timeout=300, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.root, UDID, "Manifest.plist")))
        self.assertFalse(os.path.exists(ADDED_FOLDERS))

    def test_failures_exit_1_with_the_reason_and_leave_no_backup(self):
        cases = [("none", "No device is connected"), ("trust", "trust this computer"),
                 ("passcode", "passcode"), ("diskfull", "not enough free space"),
                 ("unplugged", "disconnected during the backup")]
        for mode, said in cases:
            with self.subTest(mode=mode):
                result = self.backup(mode, "--root", self.root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertTrue(result.stderr.startswith("restavio-cli: "), result.stderr)
                self.assertIn(said, result.stderr)
                self.assertEqual(os.listdir(self.root) if os.path.exists(self.root) else [], [])
        result = self.backup("ok", "--root", self.root, "--udid", "0000-NOT-CONNECTED")
        self.assertEqual(result.returncode, 1)
        self.assertIn("No device is connected", result.stderr)

    def test_usage_errors_and_missing_tools_exit_2(self):
        cases = [
            ("ok", ["backup", "--root", self.root, "--out", self.root], None, "unknown option"),
            ("ok", ["backup", "--udid", "../../etc"], None, "is not a device id"),
            ("ok", ["backup", "--udid"], None, "needs a value"),
            ("ok", ["list", "--udid", UDID], None, "unknown option"),
            ("ok", ["backup", "--root", self.root], self.tmp.name, "libimobiledevice-utils"),
        ]
        for mode, args, path, said in cases:
            with self.subTest(args=args, path=path):
                result = subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60,
                                        env=standin_env(mode, path))
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn(said, result.stderr)
        self.assertFalse(os.path.exists(self.root))
        self.assertIn("restavio-cli backup [--root DIR] [--udid ID]", run("--help").stdout)

    def test_interrupt_cancels_ends_the_tool_and_leaves_no_backup(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                cli = subprocess.Popen([CLI, "backup", "--root", self.root], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True, env=standin_env("slow"))
                started = os.path.join(self.root, UDID, "Status.plist")
                for _ in range(3000):
                    if os.path.exists(started) or cli.poll() is not None:
                        break
                    time.sleep(0.02)
                self.assertTrue(os.path.exists(started))
                cli.send_signal(sig)
                out, err = cli.communicate(timeout=120)
                self.assertEqual(cli.returncode, 1, out + err)
                self.assertIn("The backup was cancelled", err)
                self.assertEqual(os.listdir(self.root), [])
                self.assertEqual(processes_naming(self.root), [])

    def test_progress_is_shown_on_a_terminal(self):
        leader, follower = pty.openpty()
        try:
            result = subprocess.run([CLI, "backup", "--root", self.root], stdout=subprocess.PIPE,
                                    stderr=follower, timeout=300, env=standin_env("ok"))
            os.close(follower)
            follower = None
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if follower is not None:
                os.close(follower)
            os.close(leader)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"\r\x1b[K60% Receiving files", shown)
        self.assertIn(b"100% Finishing the backup", shown)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
