"""The do-it-yourself conversion a user would write instead of Tarvelox: stream the table with
MySQLdb, type each value as Tarvelox types it, and insert with pymongo insert_many in unordered
batches of 1000.

    python3 python_alternative.py <collection>     (connection from the TARVELOX_* variables)
"""
import datetime
import json
import os
import sys

import MySQLdb
import MySQLdb.cursors
import pymongo
from bson.int64 import Int64

BATCH = 1000


def main():
    collection_name = sys.argv[1]
    env = os.environ
    source = MySQLdb.connect(host=env["TARVELOX_MYSQL_HOST"],
                             port=int(env["TARVELOX_MYSQL_PORT"]),
                             user=env["TARVELOX_MYSQL_USER"],
                             passwd=env["TARVELOX_MYSQL_PASSWORD"],
                             db=env["TARVELOX_MYSQL_DATABASE"], charset="utf8mb4",
                             cursorclass=MySQLdb.cursors.SSCursor)
    client = pymongo.MongoClient(env["TARVELOX_MONGO_HOST"], int(env["TARVELOX_MONGO_PORT"]),
                                 username=env["TARVELOX_MONGO_USER"],
                                 password=env["TARVELOX_MONGO_PASSWORD"],
                                 authSource=env.get("TARVELOX_MONGO_AUTH_DATABASE")
                                 or env["TARVELOX_MONGO_DATABASE"])
    target = client[env["TARVELOX_MONGO_DATABASE"]][collection_name]
    target.drop()
    cursor = source.cursor()
    cursor.execute("select id, big, amount, ratio, name, note, created, day, doc, maybe, size,"
                   " flag from bench_rows")
    while True:
        rows = cursor.fetchmany(BATCH)
        if not rows:
            break
        documents = []
        for (id_, big, amount, ratio, name, note, created, day, doc, maybe, size,
             flag) in rows:
            document = {"id": Int64(id_), "big": Int64(big), "amount": float(amount),
                        "ratio": ratio, "name": name, "note": note, "created": created,
                        # A date becomes a date-time at midnight, as in Tarvelox.
                        "day": datetime.datetime(day.year, day.month, day.day),
                        "doc": json.loads(doc)}
            if maybe is not None:
                document["maybe"] = Int64(maybe)
            document["size"] = size
            document["flag"] = Int64(flag)
            documents.append(document)
        target.insert_many(documents, ordered=False)
    cursor.close()
    source.close()


if __name__ == "__main__":
    main()
