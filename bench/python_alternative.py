"""The do-it-yourself conversion a user would write instead of Tarvelox: stream a MySQL table
with MySQLdb, turn each row into a document and insert the documents with pymongo insert_many
in unordered batches of 1000.

    python3 python_alternative.py <table> <collection>

Connection from the TARVELOX_MYSQL_* and TARVELOX_MONGO_* variables (scripts/test-servers env).
The collection is dropped first. Type mapping, as Tarvelox types the same values: integers as
64-bit integers, decimals and doubles as doubles, dates and date-times as dates (a date at
midnight), JSON object and array texts parsed into documents and arrays, other texts as strings,
NULL left out of the document.
"""
import datetime
import json
import os
import sys

import MySQLdb
import MySQLdb.cursors
from MySQLdb.constants import FIELD_TYPE
import pymongo
from bson.int64 import Int64

BATCH = 1000

INTEGER_TYPES = {FIELD_TYPE.TINY, FIELD_TYPE.SHORT, FIELD_TYPE.LONG, FIELD_TYPE.LONGLONG,
                 FIELD_TYPE.INT24, FIELD_TYPE.YEAR}
DECIMAL_TYPES = {FIELD_TYPE.DECIMAL, FIELD_TYPE.NEWDECIMAL}
DATE_TYPES = {FIELD_TYPE.DATE}
TEXT_TYPES = {FIELD_TYPE.VARCHAR, FIELD_TYPE.VAR_STRING, FIELD_TYPE.STRING, FIELD_TYPE.BLOB,
              FIELD_TYPE.TINY_BLOB, FIELD_TYPE.MEDIUM_BLOB, FIELD_TYPE.LONG_BLOB,
              FIELD_TYPE.JSON, FIELD_TYPE.ENUM, FIELD_TYPE.SET}
MIDNIGHT = datetime.time()


def date_at_midnight(value):
    return datetime.datetime.combine(value, MIDNIGHT)


def text_or_json(value):
    # MariaDB reports a JSON column as a long text; its values are recognised by their brackets.
    if value[:1] == "{" and value[-1:] == "}" or value[:1] == "[" and value[-1:] == "]":
        return json.loads(value)
    return value


def converter(type_code):
    """The conversion of one column, chosen once from its type; None keeps the value as is."""
    if type_code in INTEGER_TYPES:
        return Int64
    if type_code in DECIMAL_TYPES:
        return float
    if type_code in DATE_TYPES:
        return date_at_midnight
    if type_code in TEXT_TYPES:
        return text_or_json
    return None


def connect_mysql():
    env = os.environ
    return MySQLdb.connect(host=env["TARVELOX_MYSQL_HOST"], port=int(env["TARVELOX_MYSQL_PORT"]),
                           user=env["TARVELOX_MYSQL_USER"], passwd=env["TARVELOX_MYSQL_PASSWORD"],
                           db=env["TARVELOX_MYSQL_DATABASE"], charset="utf8mb4",
                           cursorclass=MySQLdb.cursors.SSCursor)


def connect_mongo():
    env = os.environ
    client = pymongo.MongoClient(env["TARVELOX_MONGO_HOST"], int(env["TARVELOX_MONGO_PORT"]),
                                 username=env["TARVELOX_MONGO_USER"],
                                 password=env["TARVELOX_MONGO_PASSWORD"],
                                 authSource=env.get("TARVELOX_MONGO_AUTH_DATABASE")
                                 or env["TARVELOX_MONGO_DATABASE"])
    return client[env["TARVELOX_MONGO_DATABASE"]]


def open_rows(source, statement):
    """Runs the statement on a streaming cursor; returns the cursor and a function that turns
    one of its rows into a document."""
    cursor = source.cursor()
    cursor.execute(statement)
    columns = [(index, column[0], converter(column[1]))
               for index, column in enumerate(cursor.description)]

    def to_document(row):
        document = {}
        for index, name, convert in columns:
            value = row[index]
            if value is not None:
                document[name] = convert(value) if convert else value
        return document

    return cursor, to_document


def main():
    table, collection_name = sys.argv[1], sys.argv[2]
    source = connect_mysql()
    target = connect_mongo()[collection_name]
    target.drop()
    cursor, to_document = open_rows(source, "select * from `%s`" % table)
    while True:
        rows = cursor.fetchmany(BATCH)
        if not rows:
            break
        target.insert_many([to_document(row) for row in rows], ordered=False)
    cursor.close()
    source.close()


if __name__ == "__main__":
    main()
