#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_session: whole sessions as a server plays
them (see fuzz_session.cpp for the input's form). Run it again after changing
the form; the seeds are kept in the repository."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def coded(n):
    if n < 251:
        return bytes([n])
    if n < 0x10000:
        return b"\xfc" + struct.pack("<H", n)
    if n < 0x1000000:
        return b"\xfd" + struct.pack("<I", n)[:3]
    return b"\xfe" + struct.pack("<Q", n)


def cstr(b):
    return coded(len(b)) + b


def frame(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq & 255]) + payload


def greeting(version=10, seed=b"ABCDefgh", caps=b"\x0c\x00", server=b"3.23.58-log", charset=b""):
    return bytes([version]) + server + b"\0" + struct.pack("<I", 7) + seed + b"\0" + caps + charset


def ok(affected=0, insert_id=0, info=b""):
    return b"\0" + coded(affected) + coded(insert_id) + (cstr(info) if info else b"")


def error(number, text):
    return b"\xff" + struct.pack("<H", number) + text


def field(table, name, width=60, ftype=254, flags=3, decimals=0, long_flags=True):
    flag_bytes = struct.pack("<H", flags) if long_flags else bytes([flags])
    return (cstr(table) + cstr(name) + cstr(struct.pack("<I", width)[:3]) + cstr(bytes([ftype]))
            + cstr(flag_bytes + bytes([decimals])))


def row(values):
    return b"".join(b"\xfb" if v is None else cstr(v) for v in values)


def result(names, rows, long_flags=True):
    seq = 1
    out = frame(seq, coded(len(names)))
    for n in names:
        seq += 1
        out += frame(seq, field(b"user", n, long_flags=long_flags))
    seq += 1
    out += frame(seq, b"\xfe")
    for r in rows:
        seq += 1
        out += frame(seq, row(r))
    seq += 1
    out += frame(seq, b"\xfe")
    return out


def chunks(*parts):
    return b"".join(struct.pack("<H", len(p)) + p for p in parts)


USERS = [[b"localhost", b"dov", b"", b"Y"], [b"%", b"guest", None, b"N"], [b"127.0.0.1", b"", b"x" * 41, b"Y"]]
NAMES = [b"Host", b"User", b"Password", b"Select_priv"]

# Values that once changed statements, and texts meant for the terminal.
HOSTILE = [[b"h" * 250, b"' or 1=1 #", b"", b"Y"], [b"h\xbf\\", b"' or 1=1 #", b"x", b"N"],
           [b"localhost", b"victim\0x", b"", b"Y"], [b"a\\", b"\\' or 1=1 #", None, b"Y"],
           [b"\x1b]0;t\x07", b"\xc2\x9b" b"2J", b"\x9b", b"Y"]]

SEEDS = {
    "session": bytes([3]) + chunks(
        frame(0, greeting()), frame(2, ok()), frame(1, ok()),
        result(NAMES, USERS), result(NAMES, USERS[:1]), frame(1, ok(0, 0, b"done"))),
    "protocol9": bytes([1]) + chunks(
        frame(0, greeting(9, caps=b"")), frame(2, ok()), frame(1, b"\xff" + b"No database"),
        result(NAMES, USERS, long_flags=False), frame(1, b"\xffdenied"), frame(1, ok(2))),
    "refused_login": bytes([3]) + chunks(
        frame(0, greeting()), frame(2, error(1045, b"Access denied for user 'dov'@'localhost'"))),
    "errors": bytes([2]) + chunks(
        frame(0, greeting()), frame(2, ok()), frame(1, error(1049, b"Unknown database 'mysql'")),
        frame(1, error(1064, b"You have an error in your SQL syntax")), frame(7, error(1146, b"late")),
        frame(1, b"\xff\x01\x02")),
    # The rows break off: the next statement reconnects, reads a new greeting
    # and selects the database again.
    "reconnect": bytes([7]) + chunks(
        frame(0, greeting()), frame(2, ok()), frame(1, ok()),
        result(NAMES, USERS)[:60],
        frame(0, greeting(seed=b"zyxwVUTS")), frame(2, ok()), frame(1, ok()),
        result(NAMES, USERS[1:]), frame(1, ok(1))),
    # A current server: SET NAMES, @@sql_mode in NO_BACKSLASH_ESCAPES, then
    # the accounts.
    "escape_mode": bytes([3]) + chunks(
        frame(0, greeting(server=b"5.5.5-10.11.6-MariaDB", charset=b"\x08")), frame(2, ok()),
        frame(1, ok()), result([b"@@sql_mode"], [[b"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"]]),
        frame(1, ok()), result(NAMES, HOSTILE)),
    # A server before 4.1 in gbk: values must be ASCII.
    "old_gbk": bytes([3]) + chunks(
        frame(0, greeting(server=b"4.0.27-log", charset=b"\x1c")), frame(2, ok()), frame(1, ok()),
        result(NAMES, HOSTILE)),
    "large_packet": bytes([0]) + chunks(
        frame(0, greeting()), frame(2, ok()), frame(1, ok()),
        result([b"v"], [[b"x" * 9000], [b""], [None]])),
}


def main():
    out = os.path.join(HERE, "corpus", "fuzz_session")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
