"""Exports say what the backup holds: restavio-cli exports a sample backup
of the shapes where they once did not, and real device files, and the CSV,
vCard, iCalendar and HTML files are read back with csv, vobject and
icalendar."""
import csv
import os
import subprocess
import sys
import tempfile
import unittest

import icalendar
import vobject

CLI = sys.argv[1]
MAKE_SAMPLE = sys.argv[2]
REAL = sys.argv[3]
CASES = "ca5e5ca5e5ca5e5ca5e5ca5e5ca5e5ca5e5ca5e5"
ENV = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
ENV["LANG"] = ENV["LC_ALL"] = "C.UTF-8"


def export(root, backup, kinds, formats="html,csv,vcf,ics,media"):
    beside = os.path.dirname(root)
    home = tempfile.mkdtemp(dir=beside, prefix="home-")
    out = tempfile.mkdtemp(dir=beside, prefix="out-")
    result = subprocess.run([CLI, "export", "--root", root, "--backup", backup, "--out", out, "--kinds", kinds,
                             "--formats", formats], capture_output=True, text=True, timeout=300,
                            env=dict(ENV, HOME=home))
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return out


def read(out, name):
    with open(os.path.join(out, name), "rb") as f:
        return f.read()


def table(out, name):
    """The CSV's rows as dictionaries by header; the file starts with a BOM."""
    raw = read(out, name)
    assert raw.startswith(b"\xef\xbb\xbf"), name + " starts without a byte-order mark"
    with open(os.path.join(out, name), newline="", encoding="utf-8-sig") as f:
        return list(csv.DictReader(f, strict=True))


class ExportCases(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-exports-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)
        subprocess.run([MAKE_SAMPLE, cls.root, CASES, "--export-cases", "--format", "db"], check=True,
                       capture_output=True)
        cls.out = export(cls.root, CASES, "contacts,messages,attachments,notes,safari,calendar,reminders")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_note_text_keeps_its_line_breaks_in_both_body_shapes(self):
        notes = {r["Title"]: r for r in table(self.out, "Notes.csv")}
        self.assertEqual(notes["Shopping"]["Contents"], "Shopping\nMilk\n\nEggs & flour")
        self.assertEqual(notes["Parking"]["Contents"], "Parking\nLevel P2, bay 214\n\nExit B")

    def test_a_note_in_the_trash_is_kept_and_marked_whatever_its_folder_is_called(self):
        notes = {r["Title"]: r for r in table(self.out, "Notes.csv")}
        self.assertEqual({t: r["Recently Deleted"] for t, r in notes.items()},
                         {"Shopping": "No", "Old idea": "Yes", "Kept list": "No", "Parking": "No"})
        page = read(self.out, "Notes.html").decode("utf-8")
        self.assertEqual(page.count("Recently Deleted"), 1, "only the note in the trash is marked")
        self.assertLess(page.index("Old idea"), page.index("Recently Deleted"))

    def test_contact_values_take_their_vcard_type_from_the_address_book(self):
        cards = list(vobject.readComponents(read(self.out, "Contacts.vcf").decode("utf-8")))
        self.assertEqual(len(cards), 1)
        card = cards[0]
        values = {name: [line.value for line in lines] for name, lines in card.contents.items()}
        self.assertEqual(values["tel"], ["1-800-MY-FLOWERS"])
        self.assertEqual(values["email"], ["flora@shop.example"])
        self.assertEqual(values["url"], ["http://www.shop.example"])
        self.assertEqual(len(values["adr"]), 1)
        adr = values["adr"][0]
        self.assertEqual((adr.street, adr.city, adr.region, adr.code, adr.country),
                         ("1 Petal Way", "Cupertino", "CA", "95014", "United States"))
        self.assertEqual(values["anniversary"], ["20110818"])
        self.assertEqual(values["impp"], ["xmpp:flora@chat.example"])
        self.assertEqual(values["related"], ["Sam Shop"])
        self.assertEqual(values["x-socialprofile"], ["https://twitter.example/florashop"])
        # Nothing of the address or the others turns into a note; an unknown
        # kind of value does, with its label.
        self.assertEqual(values["note"], ["Shoe size: 42"])

    def test_a_postal_address_is_one_value_on_one_line(self):
        rows = table(self.out, "Contacts.csv")
        details = rows[0]["Others"].split("\n")
        self.assertIn("Work: 1 Petal Way, Cupertino, CA 95014, United States", details)
        self.assertIn("Home page: http://www.shop.example", details)
        self.assertIn("Anniversary: 2011-08-18", details)
        self.assertFalse([line for line in details if "CountryCode" in line or "ZIP" in line or "Street" in line])
        page = read(self.out, "Contacts.html").decode("utf-8")
        self.assertIn("1 Petal Way, Cupertino, CA 95014, United States", page)
        self.assertNotIn("CountryCode", page)

    def test_safari_history_shows_its_last_visit_and_visit_count(self):
        rows = {r["Type"]: r for r in table(self.out, "Safari.csv")}
        self.assertEqual(rows["History"]["Visits"], "3")
        self.assertRegex(rows["History"]["Last visited"], r"^2015-03-01 \d\d:00:00$")
        self.assertEqual((rows["Bookmark"]["Visits"], rows["Bookmark"]["Last visited"]), ("", ""))
        page = read(self.out, "Safari.html").decode("utf-8")
        self.assertIn(rows["History"]["Last visited"], page)

    def test_a_multi_day_all_day_event_shows_its_range(self):
        page = read(self.out, "Calendar.html").decode("utf-8")
        self.assertIn("2015-03-21 \u2013 2015-03-22", page)
        events = [c for c in icalendar.Calendar.from_ical(read(self.out, "Calendar.ics")).walk()
                  if c.name == "VEVENT"]
        self.assertEqual([(e.decoded("dtstart").isoformat(), e.decoded("dtend").isoformat()) for e in events],
                         [("2015-03-21", "2015-03-23")])

    def test_a_picture_messages_preview_is_no_attachment(self):
        files = sorted(os.listdir(os.path.join(self.out, "Attachments")))
        self.assertEqual(len(files), 1, files)
        self.assertTrue(files[0].startswith("IMG_3766"), files)
        rows = table(self.out, "Messages.csv")
        self.assertEqual([r["Attachments"] for r in rows], ["IMG_3766.jpg"])

    def test_values_use_the_screens_words_in_english(self):
        self.assertEqual(sorted(r["Status"] for r in table(self.out, "Reminders.csv")), ["Completed", "Not completed"])
        self.assertEqual([r["All Day"] for r in table(self.out, "Calendar.csv")], ["Yes"])
        self.assertEqual(sorted(r["Type"] for r in table(self.out, "Safari.csv")), ["Bookmark", "History"])


def real(*parts):
    return os.path.join(REAL, *parts)


@unittest.skipUnless(os.path.isdir(REAL), "real device files not found: " + REAL)
class RealFiles(unittest.TestCase):
    """Real address books and notes stores, stored as a backup holds them."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-exports-real-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def backup(self, folder, files):
        args = [MAKE_SAMPLE, self.root, folder, "--format", "db"]
        for domain, path, source in files:
            args += ["--add-file", domain, path, source]
        subprocess.run(args, check=True, capture_output=True)
        return folder

    def test_address_book_values_keep_their_kinds(self):
        book = "Library/AddressBook/AddressBook.sqlitedb"
        folder = self.backup("ab15ab15ab15ab15ab15ab15ab15ab15ab15ab15", [
            ("HomeDomain", book, real("addressbook-ios15", "AddressBook.sqlitedb")),
            ("HomeDomain", book + "-wal", real("addressbook-ios15", "AddressBook.sqlitedb-wal"))])
        out = export(self.root, folder, "contacts")
        cards = {c.fn.value: c for c in vobject.readComponents(read(out, "Contacts.vcf").decode("utf-8"))}
        apple = cards["Apple Inc."]
        self.assertEqual([t.value for t in apple.contents["tel"]], ["1-800-MY-APPLE"])
        self.assertEqual(len(apple.contents["adr"]), 1)
        adr = apple.adr.value
        self.assertEqual((adr.street, adr.city, adr.region, adr.code, adr.country),
                         ("One Apple Park Way", "Cupertino", "CA", "95014", "United States"))
        self.assertEqual(apple.url.value, "http://www.apple.com")
        self.assertNotIn("note", apple.contents)
        josh = cards["Josh Hickman"]
        self.assertEqual(sorted(t.value for t in josh.contents["tel"]), ["(919) 391-2507", "(919) 579-0479"])
        self.assertEqual([e.value for e in josh.contents["email"]], ["joshuahickman957@gmail.com"])
        rows = {r["Organization"]: r for r in table(out, "Contacts.csv")}
        self.assertEqual(rows["Apple Inc."]["Others"].split("\n"),
                         ["Main: 1-800-MY-APPLE", "Work: One Apple Park Way, Cupertino, CA 95014, United States",
                          "Home page: http://www.apple.com"])

    def test_address_book_only_in_its_log(self):
        book = "Library/AddressBook/AddressBook.sqlitedb"
        folder = self.backup("ab16ab16ab16ab16ab16ab16ab16ab16ab16ab16", [
            ("HomeDomain", book, real("addressbook-ios16-wal-only", "AddressBook.sqlitedb")),
            ("HomeDomain", book + "-wal", real("addressbook-ios16-wal-only", "AddressBook.sqlitedb-wal"))])
        out = export(self.root, folder, "contacts")
        cards = list(vobject.readComponents(read(out, "Contacts.vcf").decode("utf-8")))
        self.assertEqual([e.value for e in cards[0].contents["email"]], ["billthemegakill@icloud.com"])
        self.assertEqual(table(out, "Contacts.csv")[0]["Others"], "Home: billthemegakill@icloud.com")

    def test_notes_keep_their_lines(self):
        domain, store = "AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite"
        cases = (("n15an15an15an15an15an15an15an15an15an15a", "notestore-ios15", False),
                 ("n17an17an17an17an17an17an17an17an17an17a", "notestore-ios17", True))
        for folder, name, wal in cases:
            with self.subTest(name):
                files = [(domain, store, real(name, store))]
                if wal:
                    files.append((domain, store + "-wal", real(name, store + "-wal")))
                out = export(self.root, self.backup(folder, files), "notes", "csv")
                notes = {r["Title"]: r for r in table(out, "Notes.csv")}
                if wal:
                    self.assertEqual(notes["My iOS 17 Note"]["Contents"], "My iOS 17 Note\nTest note 1")
                    self.assertEqual(notes["New Note"]["Recently Deleted"], "Yes")
                    self.assertEqual(sum(r["Recently Deleted"] == "Yes" for r in notes.values()), 1)
                else:
                    self.assertEqual(notes["My First Note"]["Contents"],
                                     "My First Note\n\nThis is my first note.  Nothing special. ")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
