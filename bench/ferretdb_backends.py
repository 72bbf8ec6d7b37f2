"""Upserts and deletes by _id against FerretDB on SQLite and on PostgreSQL, by collection size.

Replication applies every source change as an `update` (upsert, replacing the document of an
_id) or a `delete` by _id, so what limits a replication test is how fast the target takes those
as the collection grows. For each backend and each size the collection is filled with that many
documents (about 200 bytes each, _id 0 .. size-1), then each case runs for at most a few seconds
(or a number of commands) and reports documents per second:

- upsert new: update commands of upsert statements for _ids the collection does not hold;
- upsert existing: the same for _ids it holds (a replace);
- delete: delete commands by _id for _ids it holds.

each with one statement per command and with 99 statements per command (FerretDB 1.24 never
answers an `update` of 100 or more). The collection is dropped afterwards.

    python3 ferretdb_backends.py [sizes...]        (default: 10000 100000)

Servers from the TARVELOX_MONGO_* (SQLite) and TARVELOX_MONGO_PG_* (PostgreSQL) variables
that `scripts/test-servers env` prints once `scripts/test-servers start` and
`scripts/test-servers start-pg` started them. Settings: CASE_SECONDS (default 5), COMMANDS at
most per case (default 2000). A command is never cut short: on SQLite at 100,000 documents one
command of 99 new upserts or deletes takes minutes.
"""
import itertools
import os
import sys
import time

import pymongo

CASE_SECONDS = float(os.environ.get("CASE_SECONDS", "5"))
MAX_COMMANDS = int(os.environ.get("COMMANDS", "2000"))
BATCH = 99
FILL_BATCH = 1000


def connect(prefix):
    env = os.environ
    client = pymongo.MongoClient(env[prefix + "_HOST"], int(env[prefix + "_PORT"]),
                                 username=env[prefix + "_USER"],
                                 password=env[prefix + "_PASSWORD"],
                                 authSource=env[prefix + "_AUTH_DATABASE"],
                                 authMechanism="SCRAM-SHA-256", socketTimeoutMS=600000)
    return client[env[prefix + "_DATABASE"]]


def document(key):
    return {"_id": key, "name": "row %d" % key, "amount": key * 1.5, "flag": key % 2 == 0,
            "note": "x" * 120}


def fill(collection, size):
    collection.drop()
    started = time.monotonic()
    for first in range(0, size, FILL_BATCH):
        collection.insert_many([document(key) for key in range(first, min(size, first + FILL_BATCH))],
                               ordered=False)
    return time.monotonic() - started


def run_case(database, collection, kind, per_command, keys):
    """Sends commands of per_command statements over the keys until the time or the command
    budget is spent; returns (documents, seconds)."""
    done = 0
    commands = 0
    started = time.monotonic()
    while commands < MAX_COMMANDS and time.monotonic() - started < CASE_SECONDS:
        chunk = [key for _, key in zip(range(per_command), keys)]
        if len(chunk) < per_command:
            break
        if kind == "delete":
            reply = database.command({"delete": collection.name,
                                      "deletes": [{"q": {"_id": key}, "limit": 1}
                                                  for key in chunk], "ordered": False})
            assert reply.get("n") == len(chunk), reply
        else:
            reply = database.command({"update": collection.name,
                                      "updates": [{"q": {"_id": key}, "u": document(key),
                                                   "upsert": True, "multi": False}
                                                  for key in chunk], "ordered": False})
            assert reply.get("n") == len(chunk), reply
        done += len(chunk)
        commands += 1
    return done, time.monotonic() - started


def measure(prefix, label, size):
    database = connect(prefix)
    collection = database["bench_backend_%d" % size]
    fill_seconds = fill(collection, size)
    results = []
    for per_command in (1, BATCH):
        # New _ids above the filled range; existing and deleted ones walk it from both ends
        # (the deletes from the top, the replaces from the bottom), so no key is used twice.
        new_keys = iter(range(size + per_command * 1000000, 10 ** 12))
        existing = itertools.cycle(range(0, size))
        deleted = iter(range(size - 1, -1, -1))
        for kind, keys in (("upsert new", new_keys), ("upsert existing", existing),
                           ("delete", deleted)):
            documents, seconds = run_case(database, collection, kind, per_command, keys)
            results.append((label, size, kind, per_command, documents, seconds))
            print("%-10s %7d docs  %-16s %2d per command: %9.2f docs/s  (%d in %.1f s)"
                  % (label, size, kind, per_command, documents / seconds, documents, seconds),
                  flush=True)
        # Keep the size: put back what the deletes took, drop what the upserts added.
        collection.delete_many({"_id": {"$gte": size}})
        present = {item["_id"] for item in collection.find({}, {"_id": 1})}
        absent = [key for key in range(size) if key not in present]
        for first in range(0, len(absent), FILL_BATCH):
            collection.insert_many([document(key) for key in absent[first:first + FILL_BATCH]],
                                   ordered=False)
    collection.drop()
    print("%-10s %7d docs  filled in %.1f s" % (label, size, fill_seconds), flush=True)
    return results


def main():
    if "TARVELOX_MONGO_PG_PORT" not in os.environ:
        sys.exit("ferretdb_backends: no FerretDB on PostgreSQL (scripts/test-servers start-pg, "
                 "then eval \"$(scripts/test-servers env)\")")
    sizes = [int(size) for size in sys.argv[1:]] or [10000, 100000]
    for size in sizes:
        for prefix, label in (("TARVELOX_MONGO", "sqlite"), ("TARVELOX_MONGO_PG", "postgresql")):
            measure(prefix, label, size)


if __name__ == "__main__":
    main()
