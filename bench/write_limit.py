"""The write limit: how fast the MongoDB server takes the converted rows when the client does
nothing else. The first 1000 rows of the table are converted as python_alternative.py converts
them and encoded to BSON once; that batch is then inserted again and again with pymongo
insert_many (unordered) until <rows> documents are written. The documents carry no _id, so the
server assigns one, as it does for Tarvelox's documents.

    python3 write_limit.py <table> <collection> <rows> [<connections>]

With <connections> above 1 (default 1), as many processes share the rows, each inserting over
a connection of its own at the same time: how much the server gains from parallel writers.

Connection from the TARVELOX_MYSQL_* and TARVELOX_MONGO_* variables. The collection is dropped
first.
"""
import multiprocessing
import sys

import bson
from bson.raw_bson import RawBSONDocument

from python_alternative import BATCH, connect_mongo, connect_mysql, open_rows


def encoded_batch(table):
    source = connect_mysql()
    cursor, to_document = open_rows(source, "select * from `%s` limit %d" % (table, BATCH))
    batch = [RawBSONDocument(bson.encode(to_document(row))) for row in cursor.fetchall()]
    cursor.close()
    source.close()
    if not batch:
        sys.exit("write_limit: the table %s is empty" % table)
    return batch


def insert(batch, collection_name, rows):
    target = connect_mongo()[collection_name]
    written = 0
    while written < rows:
        documents = batch[:rows - written]
        target.insert_many(documents, ordered=False)
        written += len(documents)


def main():
    table, collection_name, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
    connections = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    batch = encoded_batch(table)
    connect_mongo()[collection_name].drop()
    if connections <= 1:
        insert(batch, collection_name, rows)
        return
    shares = [rows // connections + (1 if k < rows % connections else 0)
              for k in range(connections)]
    writers = [multiprocessing.Process(target=insert, args=(batch, collection_name, share))
               for share in shares]
    for writer in writers:
        writer.start()
    for writer in writers:
        writer.join()
    if any(writer.exitcode != 0 for writer in writers):
        sys.exit("write_limit: a writer failed")


if __name__ == "__main__":
    main()
