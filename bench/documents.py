"""Checks what a measured run left in MongoDB, outside the measured time.

    python3 documents.py keep <collection> <rows> <sample file>
        counts the collection's documents and drops the collection; unless there were <rows>
        it fails, else it saves the first 1000 documents (as BSON) to <sample file>;
    python3 documents.py compare <sample file> <sample file>
        compares two samples by their "id" field: keys, their order, values and BSON types
        (a 32-bit integer differs from a 64-bit one, a date from a string);
    python3 documents.py decimals <sink file>
        checks the documents a sink kept of the DECIMAL(30,10) table against MariaDB: every
        amount a Decimal128 with the column's every digit;
    python3 documents.py fresh
        drops the benchmark's MongoDB database, so that the runs start on a new database (on
        FerretDB's SQLite backend: a new file, where the dropped collections of earlier runs
        left a file of several gigabytes that writes go slower into).

Connection from the TARVELOX_MONGO_* variables.
"""
import os
import subprocess
import sys

import bson
from bson.decimal128 import Decimal128

from python_alternative import connect_mongo

SAMPLE = 1000


def keep(collection_name, rows, path):
    database = connect_mongo()
    collection = database[collection_name]
    sample = list(collection.find({}, limit=SAMPLE))
    # collStats counts in seconds where FerretDB's count_documents scans for minutes.
    count = database.command("collStats", collection_name)["count"]
    collection.drop()
    print("documents: %s holds %d documents" % (collection_name, count))
    if count != rows:
        sys.exit("documents: %s should hold %d documents" % (collection_name, rows))
    with open(path, "wb") as out:
        for document in sample:
            out.write(bson.encode(document))


def typed(value):
    """The value with the name of its BSON type at every level."""
    if isinstance(value, dict):
        return ("document", [(key, typed(item)) for key, item in value.items()])
    if isinstance(value, list):
        return ("array", [typed(item) for item in value])
    return (type(value).__name__, value)


def load(path):
    with open(path, "rb") as sample:
        documents = bson.decode_all(sample.read())
    result = {}
    for document in documents:
        document.pop("_id", None)
        result[document.get("id")] = document
    return result


def first_difference(left, right):
    for key in list(left) + [key for key in right if key not in left]:
        if key not in left or key not in right:
            return key, left.get(key), right.get(key)
        if typed(left[key]) != typed(right[key]):
            return key, left[key], right[key]
    return "(field order)", list(left), list(right)


def describe(value):
    text = repr(value)
    return "%s %s" % (type(value).__name__, text if len(text) < 60 else text[:57] + "...")


def compare(left_path, right_path):
    left, right = load(left_path), load(right_path)
    common = [key for key in left if key in right]
    differing = [key for key in common if typed(left[key]) != typed(right[key])]
    print("documents: %d compared by id, %d identical in keys, values and types"
          % (len(common), len(common) - len(differing)))
    fields = {}
    for key in differing:
        field, left_value, right_value = first_difference(left[key], right[key])
        fields.setdefault(field, (key, left_value, right_value))
    for field, (key, left_value, right_value) in sorted(fields.items()):
        print("documents:   differ in %s, e.g. id %s: %s | %s"
              % (field, key, describe(left_value), describe(right_value)))


def decimals(path):
    with open(path, "rb") as stored:
        documents = {document["id"]: document for document in bson.decode_file_iter(stored)}
    ids = ",".join(str(int(key)) for key in documents)
    command = ["mariadb", "--host=" + os.environ["TARVELOX_MYSQL_HOST"],
               "--port=" + os.environ["TARVELOX_MYSQL_PORT"],
               "--user=" + os.environ["TARVELOX_MYSQL_USER"],
               "--password=" + os.environ["TARVELOX_MYSQL_PASSWORD"], "--batch",
               "--skip-column-names", os.environ.get("BENCH_DATABASE", "tarvelox_bench"),
               "--execute=select id, amount, balance, rate, total from bench_decimals "
               "where id in (%s)" % ids]
    exact = 0
    for line in subprocess.run(command, check=True, capture_output=True,
                               text=True).stdout.splitlines():
        fields = line.split("\t")
        document = documents[int(fields[0])]
        if all(isinstance(document[name], Decimal128) and str(document[name]) == text
               for name, text in zip(("amount", "balance", "rate", "total"), fields[1:])):
            exact += 1
    print("documents: %d of the sink's %d documents hold every amount as the exact Decimal128"
          % (exact, len(documents)))
    if exact != len(documents) or not documents:
        sys.exit("documents: amounts differ from the table's")


def fresh():
    database = connect_mongo()
    database.client.drop_database(database.name)
    print("documents: database %s dropped" % database.name)


def main():
    if sys.argv[1] == "fresh":
        fresh()
    elif sys.argv[1] == "keep":
        keep(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == "decimals":
        decimals(sys.argv[2])
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
