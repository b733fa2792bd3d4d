"""restavio-cli exporting WhatsApp chats and visual voicemail from the demo
backups of both manifest formats, plain and encrypted: the pages and CSV
files read back, the media copied byte for byte with the backup's dates,
files the backup lacks named as skipped, and nothing replaced."""
import csv
import html.parser
import os
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv[1]
MAKE_SAMPLE = sys.argv[2]
PASSWORD = "open sesame"
BACKUPS = {
    # name: (arguments of the sample builder, encrypted)
    "older-plain": (["--demo"], False),
    "older-locked": (["--demo", "--password", PASSWORD], True),
    "current-plain": (["--modern-demo", "--format", "db"], False),
    "current-locked": (["--modern-demo", "--format", "db", "--password", PASSWORD], True),
}
MISSING_DOCUMENT = "e1f0a2b3-c4d5-4e6f-8a9b-0c1d2e3f4a5b.pdf"
MAP = "https://www.openstreetmap.org/?mlat=48.858400&mlon=2.294500#map=16/48.858400/2.294500"


def tree(folder):
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.hrefs, self.images = [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a":
            self.hrefs.append(attrs.get("href"))
        if tag == "img":
            self.images.append(attrs.get("src"))


class ChatApps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-chat-apps-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)
        for name, (args, _) in BACKUPS.items():
            subprocess.run([MAKE_SAMPLE, cls.root, name, *args], check=True, capture_output=True)
        cls.password = os.path.join(cls.tmp.name, "password.txt")
        with open(cls.password, "w") as f:
            f.write(PASSWORD + "\n")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def export(self, backup, out):
        args = ["export", "--root", self.root, "--backup", backup, "--out", out, "--kinds", "whatsapp,voicemail"]
        if BACKUPS[backup][1]:
            args += ["--password-file", self.password]
        return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=300)

    def test_both_categories_export_from_every_demo_backup(self):
        copies = {}
        for backup in BACKUPS:
            with self.subTest(backup=backup):
                out = tempfile.mkdtemp(dir=self.tmp.name, prefix="out-")
                result = self.export(backup, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                # Two chats, four voicemail rows, six copies; the document
                # and one voicemail's audio are not in the backup.
                self.assertEqual(result.stdout.strip().splitlines()[-1], "12 written, 0 failed, 2 skipped")
                self.assertIn(MISSING_DOCUMENT, result.stderr + result.stdout)
                files = tree(out)

                with open(os.path.join(out, "WhatsApp.csv"), newline="", encoding="utf-8-sig") as f:
                    rows = list(csv.DictReader(f, strict=True))
                self.assertEqual(len(rows), 10)
                self.assertEqual({r["Conversation"] for r in rows}, {rows[0]["Conversation"], "Climbing Sunday"})
                place = [r for r in rows if r["Message Type"] == "location"]
                self.assertEqual([r["Location"] for r in place], ["48.858400, 2.294500"])
                self.assertIn(MAP, place[0]["Text"])
                group = [r for r in rows if r["Conversation"] == "Climbing Sunday" and r["Type"] == "Received"]
                self.assertIn("Coach Rita", {r["Name"] for r in group})
                self.assertTrue(all(r["Sender"].endswith("@s.whatsapp.net") for r in group), "members, not the group")

                links = Links()
                links.feed(files["WhatsApp.html"].decode("utf-8"))
                media = sorted(n for n in files if n.startswith("WhatsApp" + os.sep))
                self.assertEqual(len(media), 3)
                self.assertEqual(len(links.images), 2, "the two pictures show in the page")
                self.assertIn(MAP, links.hrefs)
                for image in links.images:
                    self.assertIn(os.path.normpath(image), media)

                with open(os.path.join(out, "Voicemail.csv"), newline="", encoding="utf-8-sig") as f:
                    mails = list(csv.DictReader(f, strict=True))
                self.assertEqual([m["Deleted"] for m in mails], ["No", "No", "Yes", "No"])
                self.assertEqual(mails[1]["Phone Number"], "")
                self.assertIn("<td>Withheld</td>", files["Voicemail.html"].decode("utf-8"))
                audio = sorted(n for n in files if n.startswith("Voicemail" + os.sep))
                self.assertEqual(len(audio), 3)
                for name in audio:
                    self.assertTrue(files[name].startswith(b"#!AMR\n"), name)
                    base = os.path.basename(name)
                    self.assertRegex(base, r"^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d( .+)?\.amr$")
                self.assertTrue(any(mails[0]["Name"] in n for n in audio), "named by the caller")
                for name in media + audio:
                    self.assertLess(os.stat(os.path.join(out, name)).st_mtime, 1600000000, name)
                copies[backup] = {n: files[n] for n in media + audio}

                # A second export into the same folder replaces nothing.
                again = self.export(backup, out)
                self.assertEqual(again.returncode, 0, again.stderr)
                after = tree(out)
                for name, data in files.items():
                    self.assertEqual(after[name], data, name)
                self.assertEqual(len([n for n in after if n.startswith("Voicemail" + os.sep)]), 6)
        # An encrypted backup's copies are the plaintext: its plain twin's bytes.
        self.assertEqual(copies["older-locked"], copies["older-plain"])
        self.assertEqual(copies["current-locked"], copies["current-plain"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
