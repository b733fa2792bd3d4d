"""restavio-cli search and the date range of export, on sample backups: the
line format, what each category is found by, the exit codes, and that
--since/--until keep what lies within and nothing else."""
import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv[1]
MAKE_SAMPLE = sys.argv[2]
PLAIN = "0123456789abcdef0123456789abcdef01234567"
RICH = "1111111111111111111111111111111111111111"
SECRET = "5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2"

HOME = tempfile.TemporaryDirectory(prefix="zvib-search-home-")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
ENV["HOME"] = HOME.name
# Dates are local time; the tests read them in a zone of their own.
ENV["TZ"] = "UTC"
DATE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=300, env=ENV)


class Search(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-search-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)
        for folder, args in ((PLAIN, ["--demo"]), (RICH, ["--rich-messages", "17"]),
                             (SECRET, ["--demo", "--password", "open sesame"])):
            subprocess.run([MAKE_SAMPLE, cls.root, folder, *args], check=True, capture_output=True)
        cls.password = os.path.join(cls.tmp.name, "password")
        with open(cls.password, "w") as f:
            f.write("open sesame\n")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def search(self, *args, backup=PLAIN, status=0):
        result = run("search", "--root", self.root, "--backup", backup, *args)
        self.assertEqual(result.returncode, status, result.stderr)
        rows = [line.split("\t") for line in result.stdout.splitlines()]
        for row in rows:
            self.assertEqual(len(row), 4, row)
            self.assertTrue(row[1] == "" or DATE.match(row[1]), row)
            self.assertLessEqual(len(row[3]), 200)
        return rows

    def test_each_category_is_found_by_its_texts_with_date_and_who(self):
        cases = [
            # (query, kinds, expected rows as (kind, date, who, text))
            ("saturday", "messages",
             [("messages", "2015-02-26 18:00:00", "Emma Hartley", "Are we still on for Saturday?"),
              ("messages", "2015-02-25 09:00:00", "Emma Hartley", "Who's coming on Saturday?")]),
            # The owner's own message is the conversation's.
            ("farmers MARKET", "messages",
             [("messages", "2015-02-26 18:02:00", "Emma Hartley", "Yes! 10am at the farmers market?")]),
            ("BUDGET approved", "notes",
             [("notes", "2015-02-23 22:36:40", "", "Meeting notes 24 Feb Budget approved Next review: 10 March")]),
            ("京都", "notes",
             [("notes", "2015-01-19 22:36:40", "", "Trip to Kyoto 京都 Fushimi Inari early morning Nishiki market")]),
            ("kyoto - wiki", "safari", [("safari", "2015-02-28 22:00:00", "", "Kyoto - Wikipedia")]),
            ("market.JPG", "attachments,photos,cameraroll",
             [("attachments", "2015-03-01 08:53:20", "", "market.jpg")]),
            ("valencia", "contacts",
             [("contacts", "", "Sofia Isabel Marquez", "1450 Valencia St, San Francisco, 94110, United States")]),
        ]
        for query, kinds, expected in cases:
            with self.subTest(query=query):
                self.assertEqual([tuple(r) for r in self.search("--kinds", kinds, query)], expected)

    def test_a_number_is_found_however_it_is_written(self):
        for query in ("415 555 0132", "(415) 555-0132", "4155550132", "+1 415-555-0132"):
            with self.subTest(query=query):
                rows = self.search("--kinds", "calls,contacts", query)
                self.assertEqual(sorted({(r[0], r[2]) for r in rows}),
                                 [("calls", "Emma Hartley"), ("contacts", "Emma Hartley")])
                self.assertEqual(len([r for r in rows if r[0] == "calls"]), 3)
                self.assertIn(["contacts", "", "Emma Hartley", "4155550132"], rows)

    def test_earlier_texts_of_an_edited_message_are_found(self):
        rows = self.search("--kinds", "messages", "meet at 7:30", backup=RICH)
        self.assertEqual([r[3] for r in rows], ["Meet at 7:30"])
        self.assertEqual(rows[0][2], "Trip")

    def test_date_range_limits_dated_kinds_and_keeps_undated_ones(self):
        every = self.search("e")
        within = self.search("--since", "2015-02-24", "--until", "2015-02-26", "e")
        dated = [r for r in every if r[1]]
        self.assertTrue(dated)
        self.assertEqual([r for r in within if r[1]],
                         [r for r in dated if "2015-02-24" <= r[1][:10] <= "2015-02-26"])
        self.assertEqual([r for r in within if r[0] == "contacts"], [r for r in every if r[0] == "contacts"])
        # One day, both ends inclusive.
        day = self.search("--since", "2015-02-26", "--until", "2015-02-26", "--kinds", "messages", "saturday")
        self.assertEqual([r[1] for r in day], ["2015-02-26 18:00:00"])

    def test_encrypted_backup_is_searched_with_its_password(self):
        self.assertEqual(len(self.search("--password-file", self.password, "saturday", backup=SECRET)), 2)
        wrong = os.path.join(self.tmp.name, "wrong")
        with open(wrong, "w") as f:
            f.write("not it\n")
        self.search("--password-file", wrong, "saturday", backup=SECRET, status=2)
        self.search("saturday", backup=SECRET, status=2)

    def test_exit_codes(self):
        self.assertEqual(self.search("xylophone", status=1), [])
        self.assertEqual(self.search("--since", "2030-01-01", "saturday", status=1), [])
        for args in ([""], ["   "], [], ["two", "texts"], ["--since", "2015-03-02", "--until", "2015-03-01", "x"],
                     ["--since", "2015-02-30", "x"], ["--until", "15-02-01", "x"], ["--out", "/tmp", "x"],
                     ["--kinds", "letters", "x"]):
            with self.subTest(args=args):
                self.search(*args, status=2)
        self.assertEqual(run("search", "--root", self.root, "saturday").returncode, 2)
        self.search("saturday", backup="nosuchbackup", status=2)
        # A text that starts with "-" follows "--".
        self.search("--", "-zzz", status=1)


class ExportRange(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="zvib-range-")
        cls.root = os.path.join(cls.tmp.name, "Backup")
        os.mkdir(cls.root)
        subprocess.run([MAKE_SAMPLE, cls.root, PLAIN, "--demo"], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def export(self, *args):
        out = tempfile.mkdtemp(dir=self.tmp.name)
        result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out, "--formats", "csv,html",
                     "--kinds", "messages,calls,contacts,notes", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        tables = {}
        for name in ("Messages", "Call History", "Contacts", "Notes"):
            with open(os.path.join(out, name + ".csv"), encoding="utf-8-sig", newline="") as f:
                tables[name] = list(csv.DictReader(f))
        return tables, out

    def test_since_and_until_keep_what_lies_within_and_nothing_else(self):
        every, _ = self.export()
        within, out = self.export("--since", "2015-02-24", "--until", "2015-02-26")
        for name, column in (("Messages", "Date and Time"), ("Call History", "Date and Time"),
                             ("Notes", "Date and Time")):
            with self.subTest(name=name):
                kept = [r for r in every[name] if "2015-02-24" <= r[column][:10] <= "2015-02-26"]
                self.assertTrue(kept)
                self.assertLess(len(kept), len(every[name]))
                self.assertEqual(within[name], kept)
        self.assertEqual(within["Contacts"], every["Contacts"])
        # The page holds the conversations within the range only.
        with open(os.path.join(out, "Messages.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("Are we still on for Saturday?", page)
        self.assertNotIn("Landed in London", page)

    def test_bad_range_is_a_usage_error(self):
        for args in (["--since", "2015-02-27", "--until", "2015-02-26"], ["--since", "yesterday"]):
            with self.subTest(args=args):
                out = os.path.join(self.tmp.name, "never")
                result = run("export", "--root", self.root, "--backup", PLAIN, "--out", out, *args)
                self.assertEqual(result.returncode, 2)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
