"""A MongoDB peer that takes every insert and keeps the documents, for BSON types the test
servers cannot store (FerretDB 1 has no Decimal128) and for measuring a client without a server's
cost.

    mongo_sink.py FILE [KEEP]

Listens on a free loopback port, prints it on the first line and serves until it is killed. The
first KEEP inserted documents (default: all) are appended to FILE as they arrive, as raw BSON;
pymongo's bson module reads them back. Answers the handshake (OP_QUERY) and OP_MSG commands:
insert counts its documents, find, listCollections and aggregate give empty cursors,
findAndModify grants every claim, buildInfo names no FerretDB, anything else is ok. No authentication: log on without a user.
"""

import socket
import struct
import sys
import threading

import bson

OP_REPLY = 1
OP_QUERY = 2004
OP_MSG = 2013

out_file = open(sys.argv[1], "ab")
keep = int(sys.argv[2]) if len(sys.argv) > 2 else -1
kept = 0
lock = threading.Lock()


def receive(connection, count):
    data = bytearray()
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return bytes(data)


def hello():
    return {"ismaster": True, "isWritablePrimary": True, "helloOk": True,
            "maxBsonObjectSize": 16777216, "maxMessageSizeBytes": 48000000,
            "maxWriteBatchSize": 100000, "minWireVersion": 0, "maxWireVersion": 17, "ok": 1.0}


def keep_documents(raw_documents):
    global kept
    with lock:
        for raw in raw_documents:
            if keep >= 0 and kept >= keep:
                break
            out_file.write(raw)
            kept += 1
        out_file.flush()


def answer(body, sequences):
    name = next(iter(body), "")
    lowered = name.lower()
    if lowered in ("ismaster", "hello"):
        return hello()
    if name == "insert":
        documents = sequences.get("documents")
        if documents is None:
            documents = [bson.encode(document) for document in body.get("documents", [])]
        keep_documents(documents)
        return {"n": len(documents), "ok": 1.0}
    if name in ("find", "listCollections", "aggregate"):
        namespace = "%s.%s" % (body.get("$db", "test"), body[name])
        return {"cursor": {"firstBatch": [], "id": bson.int64.Int64(0), "ns": namespace},
                "ok": 1.0}
    if name == "findAndModify":
        # The sink holds no other run's claim: every claim, heartbeat and release succeeds.
        update = body.get("update", {})
        value = dict(body.get("query", {}))
        value.update(update.get("$setOnInsert", {}))
        value.update(update.get("$set", {}))
        return {"lastErrorObject": {"n": 1}, "value": value, "ok": 1.0}
    if name == "buildInfo" or lowered == "buildinfo":
        return {"version": "7.0.0", "versionArray": [7, 0, 0, 0], "ok": 1.0}
    return {"ok": 1.0}


def split_documents(data):
    documents = []
    position = 0
    while position < len(data):
        (length,) = struct.unpack_from("<i", data, position)
        documents.append(data[position:position + length])
        position += length
    return documents


def serve(connection):
    request_id = 0
    try:
        while True:
            header = receive(connection, 16)
            length, message_id, _, op_code = struct.unpack("<iiii", header)
            data = receive(connection, length - 16)
            request_id += 1
            if op_code == OP_QUERY:
                # flags, full collection name (NUL-terminated), skip, return, the query.
                name_end = data.index(b"\0", 4)
                query = bson.decode(data[name_end + 9:])
                reply = bson.encode(answer(query, {}))
                message = struct.pack("<iqii", 0, 0, 0, 1) + reply
                connection.sendall(struct.pack("<iiii", 16 + len(message), request_id,
                                               message_id, OP_REPLY) + message)
                continue
            if op_code != OP_MSG:
                return
            (flags,) = struct.unpack_from("<I", data, 0)
            end = len(data) - (4 if flags & 1 else 0)
            position = 4
            body = {}
            sequences = {}
            while position < end:
                kind = data[position]
                position += 1
                (section_length,) = struct.unpack_from("<i", data, position)
                if kind == 0:
                    body = bson.decode(data[position:position + section_length])
                else:
                    name_end = data.index(b"\0", position + 4)
                    name = data[position + 4:name_end].decode()
                    sequences[name] = split_documents(data[name_end + 1:position + section_length])
                position += section_length
            reply = b"\0\0\0\0\0" + bson.encode(answer(body, sequences))
            connection.sendall(struct.pack("<iiii", 16 + len(reply), request_id, message_id,
                                           OP_MSG) + reply)
    except (EOFError, ConnectionError):
        pass
    finally:
        connection.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
