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


CAPS41 = 0x0001 | 0x0004 | 0x0008 | 0x0200 | 0x2000 | 0x8000 | (1 << 19) | (1 << 21) | (1 << 24)
NO_EOF = 1 << 24


def greeting41(caps=CAPS41, nonce=b"ABCDefghijklMNOPqrst", method=b"mysql_native_password"):
    g = b"\x0a" + b"10.11.6-MariaDB\0" + struct.pack("<I", 7) + nonce[:8] + b"\0"
    g += struct.pack("<H", caps & 0xFFFF) + b"\x21" + struct.pack("<H", 2)
    g += struct.pack("<H", caps >> 16) + bytes([len(nonce) + 1]) + b"\0" * 10
    if caps & 0x8000:
        g += (nonce[8:] + b"\0").ljust(13, b"\0")
    if caps & (1 << 19) and method:
        g += method + b"\0"
    return g


def ok41(affected=0, insert_id=0, status=2, warnings=0, info=b"", marker=b"\0"):
    return (marker + coded(affected) + coded(insert_id) + struct.pack("<HH", status, warnings)
            + (cstr(info) if info else b""))


def error41(number, state, text):
    return b"\xff" + struct.pack("<H", number) + b"#" + state + text


def column41(table, name, charset=33, width=180, ftype=253, flags=0, decimals=0):
    return (cstr(b"def") + cstr(b"mysql") + cstr(table) + cstr(table) + cstr(name) + cstr(name)
            + b"\x0c" + struct.pack("<HIBHB", charset, width, ftype, flags, decimals) + b"\0\0")


def result41(names, rows, deprecate_eof=True, status=2):
    seq = 1
    out = frame(seq, coded(len(names)))
    for n in names:
        seq += 1
        out += frame(seq, column41(b"user", n))
    if not deprecate_eof:
        seq += 1
        out += frame(seq, b"\xfe" + struct.pack("<HH", 0, 2))
    for r in rows:
        seq += 1
        out += frame(seq, row(r))
    seq += 1
    out += frame(seq, ok41(status=status, marker=b"\xfe") if deprecate_eof
                 else b"\xfe" + struct.pack("<HH", 1, status))
    return out


def set_up(mode=b""):
    """The replies to the set-up behind every login of a server of 4.1 or
    newer, a chunk each: an OK for SET NAMES, @@sql_mode as one row."""
    return [frame(1, ok()), result([b"@@sql_mode"], [[mode]])]


def set_up41(mode=b"", deprecate_eof=True, status=2):
    """The same in the 4.1 protocol, the result closed as the client
    announced (DEPRECATE_EOF when the greeting offered it)."""
    return [frame(1, ok41(status=status)),
            result41([b"@@sql_mode"], [[mode]], deprecate_eof, status)]


# A server's RSA public key, as caching_sha2_password sends it when asked.
PUBLIC_KEY = b"""-----BEGIN PUBLIC KEY-----
MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA4x4ijeJ7DXyNGqYN1gal
jT/QGoBVPHmII6UJyTYfhypfvlZweLp+cabpatjfgs0fBbMsCoYjjlTUDj1APG7Q
uILcoaqlPgaY5d2iFTvLlU741GfdYGzMkmLStJlqwyFgWgjFdSNTWdUnm8WLBakR
2Zy6LInnyZsZFyeC4qrz38dI8qC9I5yqvOsQ+DXdEWqBm6NazpT2TCJUUXFdcDIj
abhOrlULoHzLLEtiITZ725I+FF4l6H/8X7g6vnvnuOjfWMa2uxf2F1Hj8Wgo3Kg2
mmYZsG17Ob6d4P+9sieikOcVBaN1uj7sKzyckwIyhjnZf8YQMGQsJv8oSKfSD3QU
QwIDAQAB
-----END PUBLIC KEY-----
"""

SSL = 0x800

# The options byte of fuzz_session.cpp.
PASSWORD, USER, TCP, TLS_REQUIRED, REQUEST_KEY, KEY_FILE = 1, 2, 4, 8, 16, 32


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
        *set_up(b"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"),
        frame(1, ok()), result(NAMES, HOSTILE)),
    # A server before 4.1 in gbk: values must be ASCII.
    "old_gbk": bytes([3]) + chunks(
        frame(0, greeting(server=b"4.0.27-log", charset=b"\x1c")), frame(2, ok()), frame(1, ok()),
        result(NAMES, HOSTILE)),
    "large_packet": bytes([0]) + chunks(
        frame(0, greeting()), frame(2, ok()), frame(1, ok()),
        result([b"v"], [[b"x" * 9000], [b""], [None]])),
    # The 4.1 protocol: results that end with an OK packet ...
    "session41": bytes([7]) + chunks(
        frame(0, greeting41()), frame(2, ok41()), *set_up41(b"STRICT_TRANS_TABLES"),
        frame(1, ok41(status=0x0202)),
        result41(NAMES, USERS), result41(NAMES, USERS[:1], status=0x0200),
        frame(1, ok41(0, 0, 2, 1, b"Rows matched: 0  Changed: 0  Warnings: 1"))),
    # ... and with EOF packets; errors with their SQL state.
    "session41_eof": bytes([3]) + chunks(
        frame(0, greeting41(CAPS41 & ~NO_EOF)), frame(2, ok41(status=0x0202)),
        *set_up41(b"NO_BACKSLASH_ESCAPES", deprecate_eof=False, status=0x0202),
        frame(1, error41(1049, b"42000", b"Unknown database 'mysql'")),
        result41(NAMES, USERS, deprecate_eof=False), frame(1, error41(1146, b"42S02", b"no table")),
        frame(1, ok41(1))),
    # A switch to another nonce, a more-data packet out of place.
    "auth_switch": bytes([3]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")),
        frame(2, b"\xfemysql_native_password\0zyxwVUTSrqpoNMLKjihg\0"), frame(4, ok41()),
        *set_up41(), frame(1, ok41()), result41(NAMES, USERS)),
    "auth_more_data": bytes([1]) + chunks(
        frame(0, greeting41()), frame(2, b"\x01\x04")),
    "auth_unknown_method": bytes([1]) + chunks(
        frame(0, greeting41()), frame(2, b"\xfesome_future_method\0" + b"n" * 32)),
    # The old servers' lone 0xFE, then a refusal.
    "old_password": bytes([3]) + chunks(
        frame(0, greeting41(CAPS41 & ~(1 << 19))), frame(2, b"\xfe"),
        frame(4, error41(1045, b"28000", b"Access denied for user 'dov'@'localhost' (using password: YES)"))),
}

# After each login below: SET NAMES, @@sql_mode, the database, the accounts.
AFTER_LOGIN = (*set_up41(b"STRICT_TRANS_TABLES"), frame(1, ok41()), result41(NAMES, USERS))

SEEDS.update({
    # caching_sha2_password: the fast path (0x03, then OK at once) ...
    "caching_sha2_fast": bytes([PASSWORD | USER]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")),
        frame(2, b"\x01\x03") + frame(3, ok41()), *AFTER_LOGIN),
    # ... the full path over the socket: the password itself ...
    "caching_sha2_full_socket": bytes([PASSWORD | USER]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")), frame(2, b"\x01\x04"),
        frame(4, ok41()), *AFTER_LOGIN),
    # ... over TCP with the key asked for: the password encrypted ...
    "caching_sha2_request_key": bytes([PASSWORD | USER | TCP | REQUEST_KEY]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")), frame(2, b"\x01\x04"),
        frame(4, b"\x01" + PUBLIC_KEY), frame(6, ok41()), *AFTER_LOGIN),
    # ... and with neither TLS nor a key: refused (or a key file that is
    # not there).
    "caching_sha2_no_key": bytes([PASSWORD | USER | TCP]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")), frame(2, b"\x01\x04")),
    "caching_sha2_key_file": bytes([PASSWORD | USER | TCP | KEY_FILE]) + chunks(
        frame(0, greeting41(method=b"caching_sha2_password")), frame(2, b"\x01\x04")),
    # MariaDB's ed25519: a switch with a 32-byte nonce, the signature.
    "ed25519": bytes([PASSWORD | USER | TCP]) + chunks(
        frame(0, greeting41()), frame(2, b"\xfeclient_ed25519\0" + b"n" * 32), frame(4, ok41()),
        *AFTER_LOGIN),
    # parsec: the switch, the empty packet, the ext-salt, the signature.
    "parsec": bytes([PASSWORD | USER | TCP]) + chunks(
        frame(0, greeting41()), frame(2, b"\xfeparsec\0" + b"S" * 32),
        frame(4, b"\x01P\x00" + b"s" * 18), frame(6, ok41()), *AFTER_LOGIN),
    # The clear password and unix_socket over the socket.
    "clear_password": bytes([PASSWORD | USER]) + chunks(
        frame(0, greeting41()), frame(2, b"\xfemysql_clear_password\0"), frame(4, ok41()),
        *AFTER_LOGIN),
    "unix_socket": bytes([USER]) + chunks(
        frame(0, greeting41()), frame(2, b"\xfeunix_socket\0"), frame(4, ok41()), *AFTER_LOGIN),
    # TLS required: a server that offers none, and one whose handshake fails.
    "tls_not_offered": bytes([PASSWORD | USER | TCP | TLS_REQUIRED]) + chunks(frame(0, greeting41())),
    "tls_handshake": bytes([PASSWORD | USER | TCP | TLS_REQUIRED]) + chunks(
        frame(0, greeting41(CAPS41 | SSL)), b"\x16\x03\x03\x00\x02\x02\x28"),
})


def main():
    out = os.path.join(HERE, "corpus", "fuzz_session")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
