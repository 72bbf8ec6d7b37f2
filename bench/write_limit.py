"""The write limit: pymongo insert_many of ready-made documents shaped like the converted rows,
in unordered batches of 1000, with nothing read or converted.

    python3 write_limit.py <collection> <rows>     (connection from the TARVELOX_* variables)
"""
import datetime
import os
import sys

import pymongo
from bson.int64 import Int64

BATCH = 1000


def main():
    collection_name, rows = sys.argv[1], int(sys.argv[2])
    env = os.environ
    client = pymongo.MongoClient(env["TARVELOX_MONGO_HOST"], int(env["TARVELOX_MONGO_PORT"]),
                                 username=env["TARVELOX_MONGO_USER"],
                                 password=env["TARVELOX_MONGO_PASSWORD"],
                                 authSource=env.get("TARVELOX_MONGO_AUTH_DATABASE")
                                 or env["TARVELOX_MONGO_DATABASE"])
    target = client[env["TARVELOX_MONGO_DATABASE"]][collection_name]
    target.drop()
    batch = []
    for seq in range(1, BATCH + 1):
        document = {"id": Int64(seq), "big": Int64(5000000000 + seq),
                    "amount": (seq % 100000) / 100, "ratio": seq * 0.37,
                    "name": "name %05d" % (seq % 99999),
                    "note": "a longer text of row %d %s" % (seq, "x" * (seq % 50)),
                    "created": datetime.datetime(2024, 1, 1) + datetime.timedelta(seconds=seq),
                    "day": datetime.datetime(2020, 1, 1) + datetime.timedelta(days=seq % 3650),
                    "doc": {"k": seq, "tags": ["a", seq % 7]}}
        if seq % 3:
            document["maybe"] = Int64(seq % 1000)
        document["size"] = ("small", "medium", "large")[seq % 3]
        document["flag"] = Int64(seq % 2)
        batch.append(document)
    written = 0
    while written < rows:
        documents = batch[:min(BATCH, rows - written)]
        for document in documents:
            document.pop("_id", None)
        target.insert_many(documents, ordered=False)
        written += len(documents)


if __name__ == "__main__":
    main()
