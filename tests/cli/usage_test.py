#!/usr/bin/env python3
"""The usage text and the manual's synopsis name the same options for each
command: both are written by hand, and a merge that left an option on the
wrong command's line went unnoticed in one of them.

usage_test.py RESTAVIO_CLI MAN_PAGE
"""
import re
import subprocess
import sys
import unittest

CLI, MAN = sys.argv[1], sys.argv[2]


def usage_synopsis():
    text = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    block = text.split("Usage:\n", 1)[1].split("\n\n", 1)[0]
    commands, current = {}, None
    for line in block.splitlines():
        start = re.match(r"\s*restavio-cli (\S+)", line)
        if start:
            current = start.group(1)
            commands.setdefault(current, [])
        commands[current] += re.findall(r"--[a-z-]+", line[start.end():] if start else line)
    return commands


def man_synopsis():
    with open(MAN, encoding="utf-8") as f:
        page = f.read()
    block = page.split(".SH SYNOPSIS\n", 1)[1].split("\n.SH ", 1)[0]
    commands = {}
    for chunk in block.split("\n.br\n"):
        start = re.search(r"restavio-cli (\S+)", chunk)
        words = chunk[start.end():].replace("\\-", "-")
        commands[start.group(1).replace("\\-", "-")] = re.findall(r"--[a-z-]+", words)
    return commands


class Synopsis(unittest.TestCase):
    def test_usage_and_manual_name_the_same_options_once_per_command(self):
        usage, man = usage_synopsis(), man_synopsis()
        self.assertEqual(sorted(usage), sorted(man))
        for command, options in usage.items():
            with self.subTest(command=command):
                self.assertEqual(len(options), len(set(options)), options)
                self.assertEqual(options, man[command])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
