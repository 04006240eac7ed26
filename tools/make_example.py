#!/usr/bin/env python3
"""Writes the example game folder: example/quorl.cnf and example/player.dat.

The players are made up for the demo. They show ties, a deleted player, an
empty place, zero, negative and very large counters.
Usage: tools/make_example.py [FOLDER]   (default: example)
"""
import os
import struct
import sys

RECORD_LENGTH = 110

# name, money, then pairs, two pairs, three of a kind, straights, flushes,
# full houses, four of a kind, straight flush, royal flush
PLAYERS = [
    ("Ace Ventura", 15230, 412, 150, 61, 20, 14, 9, 2, 0, 0),
    ("Lucky Lou", 98410, 980, 402, 170, 55, 41, 30, 6, 1, 0),
    ("Sally Shuffle", -250, 35, 12, 4, 1, 0, 0, 0, 0, 0),
    ("DELETED", 500000, 9999, 999, 99, 9, 9, 9, 9, 9, 9),
    ("Card Shark", 98410, 1022, 398, 170, 61, 38, 31, 5, 0, 1),
    ("Big Mike", 12345678, 2047, 811, 301, 112, 90, 71, 14, 2, 0),
    ("Queenie", 4200, 412, 150, 58, 20, 15, 8, 2, 1, 0),
    ("", 777, 7, 7, 7, 7, 7, 7, 7, 7, 7),
    ("The Dealer", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    ("Jack O'Diamonds", 31337, 640, 240, 99, 33, 27, 19, 3, 0, 0),
    ("Full House Fran", 2500, 300, 155, 80, 10, 11, 40, 1, 0, 0),
    ("River Rat", -1200, 120, 33, 12, 5, 2, 1, 0, 0, 0),
    ("Nine Lives", 2147483647, 9, 9, 9, 9, 9, 9, 9, 0, 0),
]

SETTINGS = [
    "Quorl", "Example Board", "Sysop", "5", "1000", "250", "3",
    "YES", "NO", "C:\\DOORS\\QUORL", "0", "60",
    "bulletin.txt", "bulletin.ans",
    "end of the game's own settings",
]


def record(name, counters):
    first = "Q".ljust(30).encode("cp437")
    third = "0".ljust(10).encode("cp437")
    fields = first + name.ljust(30).encode("cp437") + third
    fields += b"".join(struct.pack("<i", value) for value in counters)
    assert len(fields) == RECORD_LENGTH
    return fields


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "example"
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "player.dat"), "wb") as out:
        for name, *counters in PLAYERS:
            out.write(record(name, counters))
    with open(os.path.join(folder, "quorl.cnf"), "wb") as out:
        out.write("".join(s + "\r\n" for s in SETTINGS).encode("cp437"))


if __name__ == "__main__":
    main()
