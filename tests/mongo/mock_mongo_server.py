"""A scripted MongoDB peer for the wire client's tests.

Plays what no current server speaks (OP_QUERY commands, OP_GET_MORE, OP_KILL_CURSORS,
MONGODB-CR) with mockupdb, or raw framing with a plain socket. Usage:

    mock_mongo_server.py SCENARIO

Prints the listening port on the first line, then, when the scenario is over, "PASS" or
"FAIL: <reason>" (raw scenarios print each received message as hexadecimal first).

    mock_mongo_server.py cut-PORT-CONNECTION-INSERTS[-BYTES]

passes every connection through to the server on PORT, but closes the CONNECTION-th one (in the
order they came) when its INSERTS-th insert arrives, before the server sees it (with BYTES, once
that many bytes of the insert came: the client is still sending); it serves until it is killed.
"""

import base64
import hashlib
import hmac
import socket
import struct
import sys

OK = {"ok": 1}


def fail(reason):
    print("FAIL: " + reason, flush=True)
    sys.exit(1)


def expect(condition, reason):
    if not condition:
        fail(reason)


def legacy_server():
    from mockupdb import MockupDB

    server = MockupDB(auto_ismaster=True, max_wire_version=2, request_timeout=20)
    server.run()
    print(server.port, flush=True)
    return server


def msg_server():
    from mockupdb import MockupDB

    server = MockupDB(auto_ismaster=True, max_wire_version=13, request_timeout=20)
    server.run()
    print(server.port, flush=True)
    return server


def scenario_get(server):
    from mockupdb import OpReply, REPLY_FLAGS

    request = server.receives()
    expect(request.namespace == "db.coll", "namespace " + str(request.namespace))
    expect(request.num_to_skip == 0 and request.num_to_return == 1, "skip/return")
    expect(request.doc == {"k": 1}, "query " + repr(request.doc))
    expect(request.fields == {"v": 1}, "fields " + repr(request.fields))
    request.reply({"k": 1, "v": "x"})
    server.receives().fail("boom")
    server.receives().replies(OpReply([]))
    server.receives().replies(OpReply([], flags=REPLY_FLAGS["CursorNotFound"]))
    request = server.receives()
    expect(request.namespace in ("db", "db.$cmd") and request.doc == {"drop": "c"},
           "drop %r %r" % (request.namespace, request.doc))
    request.reply({"ok": 0, "errmsg": "x"})
    request = server.receives()
    expect(request.doc == {"drop": "c"}, "second drop")
    request.reply({"ok": 0})
    request = server.receives()
    expect(request.namespace in ("admin", "admin.$cmd") and request.doc == {"ping": 1},
           "ping %r %r" % (request.namespace, request.doc))
    request.reply(OK)


def scenario_cursor(server):
    from mockupdb import OpGetMore, OpKillCursors, OpReply

    request = server.receives()
    expect(request.namespace == "db.coll", "namespace")
    expect(request.flags == 4 and request.num_to_skip == 3 and request.num_to_return == 2,
           "flags/skip/return %r %r %r" % (request.flags, request.num_to_skip,
                                           request.num_to_return))
    request.replies(OpReply([{"n": 0}, {"n": 1}], cursor_id=77))
    request = server.receives(OpGetMore)
    expect(request.namespace == "db.coll" and request.cursor_id == 77
           and request.num_to_return == 2, "get more %r" % request)
    request.replies(OpReply([{"n": 2}], cursor_id=0))
    request = server.receives()
    request.replies(OpReply([{"n": 0}], cursor_id=88))
    request = server.receives(OpKillCursors)
    expect(list(request.cursor_ids) == [88], "kill %r" % request)
    server.receives().fail("bad query")
    request = server.receives()
    expect(request.doc == {"ping": 1}, "ping after kill")
    request.reply(OK)


def scenario_runner_legacy(server):
    # A find with a limit: the old protocol cannot tell the server, so the client kills the
    # cursor the server keeps.
    from bson.int64 import Int64
    from mockupdb import OpGetMore, OpKillCursors, OpReply

    request = server.receives()
    expect(request.namespace == "db.coll" and request.num_to_skip == 1
           and request.num_to_return == 2,
           "find %r %r %r" % (request.namespace, request.num_to_skip, request.num_to_return))
    expect(request.doc == {"$query": {"a": 1}, "$orderby": {"c": 1}}, "query %r" % request.doc)
    request.replies(OpReply([{"n": 0}, {"n": 1}], cursor_id=55))
    request = server.receives(OpKillCursors)
    expect(list(request.cursor_ids) == [55], "kill %r" % request)
    # An aggregate: a command that answers with a cursor, read on with OP_GET_MORE.
    request = server.receives()
    expect(request.namespace in ("db", "db.$cmd") and request.doc == {
        "aggregate": "coll", "pipeline": [{"$match": {}}], "cursor": {"batchSize": 200}},
        "aggregate %r %r" % (request.namespace, request.doc))
    request.replies(OpReply([{"cursor": {"id": Int64(66), "ns": "db.coll",
                                         "firstBatch": [{"x": 1}]}, "ok": 1}]))
    request = server.receives(OpGetMore)
    expect(request.namespace == "db.coll" and request.cursor_id == 66, "get more %r" % request)
    request.replies(OpReply([{"x": 2}], cursor_id=0))


def scenario_msg_runner(server):
    # Filter, projection, sort, skip and limit all go to the server in the find command; the
    # server keeps a cursor open at the limit all the same, and the client kills it.
    from bson.int64 import Int64

    request = server.receives()
    command = dict(request.doc)
    command.pop("$db", None)
    expect(command == {"find": "coll", "filter": {"a": 1}, "sort": {"c": -1},
                       "projection": {"b": 1}, "skip": 2, "limit": 3, "batchSize": 3},
           "find %r" % command)
    request.reply({"cursor": {"id": Int64(99), "ns": "db.coll",
                              "firstBatch": [{"b": 1}, {"b": 2}, {"b": 3}]}, "ok": 1})
    request = server.receives()
    expect(request.doc.get("killCursors") == "coll" and list(request.doc["cursors"]) == [99],
           "kill %r" % request.doc)
    request.reply({"cursorsKilled": [Int64(99)], "ok": 1})
    # A collection name with a double quote and a backslash goes over as it stands.
    request = server.receives()
    expect(request.doc.get("drop") == 'a"b\\c', "drop %r" % request.doc)
    request.reply({"ok": 1})


def hashed_password(user, password):
    return hashlib.md5((user + ":mongo:" + password).encode()).hexdigest()


def scenario_cr(server):
    nonce = "2375531c32080ae8"
    user, password = "cr-user", "cr-password"
    expected = hashlib.md5((nonce + user + hashed_password(user, password)).encode()).hexdigest()
    for attempt in range(2):
        request = server.receives()
        expect(request.doc == {"getnonce": 1}, "getnonce")
        request.reply({"nonce": nonce, "ok": 1})
        request = server.receives()
        expect(list(request.doc.keys()) == ["authenticate", "nonce", "user", "key"],
               "authenticate keys %r" % list(request.doc.keys()))
        expect(request.doc["nonce"] == nonce and request.doc["user"] == user, "nonce/user")
        if request.doc["key"] == expected:
            request.reply(OK)
        else:
            request.reply({"ok": 0, "errmsg": "auth failed"})
    server.receives({"logout": 1}).reply(OK)
    server.receives({"logout": 1}).reply({"ok": 0})


def scram_server(server, user, password, tamper):
    """Plays SCRAM-SHA-1 with MongoDB's password digest; True when the proof was right."""
    request = server.receives()
    expect(request.doc.get("saslStart") == 1, "saslStart %r" % request.doc)
    expect(request.doc["mechanism"] == "SCRAM-SHA-1", "mechanism")
    first = bytes(request.doc["payload"]).decode()
    expect(first.startswith("n,,"), "gs2 header")
    first_bare = first[3:]
    attributes = dict(part.split("=", 1) for part in first_bare.split(","))
    client_nonce = attributes["r"]
    salt = b"0123456789abcdef"
    iterations = 4096
    server_first = "r=%sSERVERNONCE,s=%s,i=%d" % (client_nonce, base64.b64encode(salt).decode(),
                                                   iterations)
    request.reply({"conversationId": 1, "done": False, "payload": server_first.encode(),
                   "ok": 1})
    request = server.receives()
    expect(request.doc.get("saslContinue") == 1 and request.doc["conversationId"] == 1,
           "saslContinue")
    final = bytes(request.doc["payload"]).decode()
    without_proof, proof = final.rsplit(",p=", 1)
    salted = hashlib.pbkdf2_hmac("sha1", hashed_password(user, password).encode(), salt,
                                 iterations)
    client_key = hmac.new(salted, b"Client Key", hashlib.sha1).digest()
    stored_key = hashlib.sha1(client_key).digest()
    auth_message = ",".join([first_bare, server_first, without_proof])
    signature = hmac.new(stored_key, auth_message.encode(), hashlib.sha1).digest()
    expected_proof = bytes(a ^ b for a, b in zip(client_key, signature))
    if base64.b64decode(proof) != expected_proof:
        request.reply({"ok": 0, "errmsg": "Authentication failed"})
        return False
    server_key = hmac.new(salted, b"Server Key", hashlib.sha1).digest()
    verifier = base64.b64encode(hmac.new(server_key, auth_message.encode(),
                                         hashlib.sha1).digest()).decode()
    if tamper:
        verifier = verifier[:-2] + ("A" if verifier[-2] != "A" else "B") + verifier[-1]
    request.reply({"conversationId": 1, "done": False, "payload": ("v=" + verifier).encode(),
                   "ok": 1})
    if tamper:
        return True
    request = server.receives()
    expect(request.doc.get("saslContinue") == 1 and bytes(request.doc["payload"]) == b"",
           "closing saslContinue %r" % request.doc)
    request.reply({"conversationId": 1, "done": True, "payload": b"", "ok": 1})
    return True


def scenario_fallback(server):
    # MONGODB-CR first: this server does not know getnonce.
    request = server.receives()
    expect(request.doc == {"getnonce": 1}, "getnonce first")
    request.reply({"ok": 0, "errmsg": "no such cmd: getnonce"})
    request = server.receives()
    expect("authenticate" in request.doc, "authenticate after a failed getnonce")
    request.reply({"ok": 0, "errmsg": "auth failed"})
    expect(scram_server(server, "a=b,c", "secret", False), "proof of the right password")
    # The same logon with a server whose signature is one character off.
    server.receives({"getnonce": 1}).reply({"ok": 0, "errmsg": "no such cmd: getnonce"})
    server.receives().reply({"ok": 0, "errmsg": "auth failed"})
    scram_server(server, "a=b,c", "secret", True)


def scenario_pending(server):
    first = server.receives()
    second = server.receives()
    second.reply({"which": 2})
    first.reply({"which": 1})


# --- raw framing --------------------------------------------------------------------------

def receive_message(connection):
    header = b""
    while len(header) < 4:
        chunk = connection.recv(4 - len(header))
        if not chunk:
            return None
        header += chunk
    length = struct.unpack("<i", header)[0]
    body = receive_exactly(connection, length - 4)
    return None if body is None else header + body


def receive_exactly(connection, count):
    """count bytes, or None when the peer closes first."""
    body = bytearray()
    while len(body) < count:
        chunk = connection.recv(min(count - len(body), 1 << 20))
        if not chunk:
            return None
        body += chunk
    return bytes(body)


def bson(document):
    import bson as bson_module
    return bson_module.encode(document)


def op_reply(response_to, document, flags=0):
    body = struct.pack("<iqii", flags, 0, 0, 1) + bson(document)
    return struct.pack("<iiii", 16 + len(body), 900, response_to, 1) + body


def op_msg(response_to, document):
    body = struct.pack("<i", 0) + b"\x00" + bson(document)
    return struct.pack("<iiii", 16 + len(body), 901, response_to, 2013) + body


def scenario_raw(wire_version):
    listener, connection = accept_with_handshake({"maxWireVersion": wire_version,
                                                  "maxBsonObjectSize": 1000})
    received = []
    message = receive_message(connection)
    received.append(message)
    request_id = struct.unpack("<i", message[4:8])[0]
    if wire_version >= 6:
        connection.sendall(op_msg(request_id, {"ok": 1.0, "answer": 42}))
    else:
        connection.sendall(op_reply(request_id, {"ok": 1, "answer": 42}))
    # The next request gets an answer to a request that was never made.
    message = receive_message(connection)
    if message is not None:
        received.append(message)
        connection.sendall(op_reply(999, {"ok": 1}))
    for message in received:
        print(message.hex(), flush=True)
    connection.close()


def accept_with_handshake(extra=None):
    """Listens, takes one connection and answers its handshake as a current server."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(20)
    connection, _ = listener.accept()
    connection.settimeout(20)
    handshake = receive_message(connection)
    reply = {"ok": 1, "maxWireVersion": 21, "maxMessageSizeBytes": 48000000}
    reply.update(extra or {})
    connection.sendall(op_reply(struct.unpack("<i", handshake[4:8])[0], reply))
    return listener, connection


def command_of(message):
    """The body document of an OP_MSG request, and its document sequences."""
    import bson as bson_module
    position, body, sequences = 20, None, {}
    while position < len(message):
        kind = message[position]
        length = struct.unpack("<i", message[position + 1:position + 5])[0]
        if kind == 0:
            body = bson_module.decode(message[position + 1:position + 1 + length])
            position += 1 + length
        else:
            section = message[position + 5:position + 1 + length]
            name, documents = section.split(b"\0", 1)
            sequences[name.decode()] = bson_module.decode_all(documents)
            position += 1 + length
    return body, sequences


def scenario_huge_reply():
    """A reply header that claims almost 2 GB, then data as fast as the client takes it."""
    listener, connection = accept_with_handshake()
    request = receive_message(connection)
    request_id = struct.unpack("<i", request[4:8])[0]
    connection.sendall(struct.pack("<iiii", 2000000000, 902, request_id, 2013))
    try:
        for _ in range(2000):
            connection.sendall(b"\0" * 1048576)
        fail("the client read 2 GB")
    except OSError:
        pass


def scenario_trickle():
    """A valid reply, one byte every half second."""
    listener, connection = accept_with_handshake()
    request = receive_message(connection)
    reply = op_msg(struct.unpack("<i", request[4:8])[0], {"ok": 1.0, "note": "x" * 64})
    try:
        for byte in reply:
            connection.sendall(bytes([byte]))
            import time
            time.sleep(0.5)
        fail("the client waited for the whole reply")
    except OSError:
        pass


# Replies by command name for the scripted writer scenarios: each request's command name is
# printed, the reply is the first of the name's list (the last one repeats).
SCRIPTS = {
    # renameCollection with dropTarget is known: the rows go aside and take the target's place.
    "replace-rename": {
        "drop": [{"ok": 1.0}],
        "renameCollection": [{"ok": 0.0, "code": 26, "errmsg": "ns not found"}, {"ok": 1.0}],
        "insert": [{"ok": 1.0, "n": 2}],
    },
    # A reply that names a row the message does not hold.
    "broken-write-errors": {
        "drop": [{"ok": 1.0}],
        "renameCollection": [{"ok": 0.0, "code": 59, "errmsg": "no such command"}],
        "insert": [{"ok": 1.0, "n": 1,
                    "writeErrors": [{"index": 7, "code": 11000, "errmsg": "E11000"}]}],
    },
}


def scenario_script(name):
    script = {key: list(value) for key, value in SCRIPTS[name].items()}
    listener, connection = accept_with_handshake()
    while True:
        request = receive_message(connection)
        if request is None:
            break
        body, sequences = command_of(request)
        command = next(iter(body))
        detail = ""
        if command == "renameCollection":
            detail = " %s %s dropTarget=%s" % (body["renameCollection"], body["to"],
                                               body.get("dropTarget", False))
        elif command in ("drop", "insert"):
            detail = " " + body[command]
            if command == "insert":
                detail += " %d" % len(sequences.get("documents", body.get("documents", [])))
        print(command + detail, flush=True)
        replies = script[command]
        reply = replies.pop(0) if len(replies) > 1 else replies[0]
        connection.sendall(op_msg(struct.unpack("<i", request[4:8])[0], reply))


def scenario_reject_odd():
    """Inserts are answered with every document of an odd _id rejected as a duplicate key; the
    server takes documents of up to 1000 bytes in messages of up to 1500. Each insert prints
    the _id values it held; other commands are answered with ok."""
    listener, connection = accept_with_handshake({"maxBsonObjectSize": 1000,
                                                  "maxMessageSizeBytes": 1500})
    while True:
        request = receive_message(connection)
        if request is None:
            break
        body, sequences = command_of(request)
        reply = {"ok": 1.0}
        if next(iter(body)) == "insert":
            documents = sequences.get("documents", [])
            print("insert " + " ".join(str(document["_id"]) for document in documents),
                  flush=True)
            errors = [{"index": index, "code": 11000,
                       "errmsg": "E11000 duplicate key _id %d" % document["_id"]}
                      for index, document in enumerate(documents) if document["_id"] % 2]
            reply = {"ok": 1.0, "n": len(documents) - len(errors)}
            if errors:
                reply["writeErrors"] = errors
        connection.sendall(op_msg(struct.unpack("<i", request[4:8])[0], reply))


def scenario_cut(port, cut_connection, cut_insert, cut_bytes=0):
    import threading
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)

    def shut(*sides):
        for side in sides:
            try:
                side.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def replies(server, client):
        try:
            while True:
                data = server.recv(65536)
                if not data:
                    break
                client.sendall(data)
        except OSError:
            pass
        shut(client, server)

    def requests(client, server, number):
        inserts = 0
        try:
            while True:
                header = receive_exactly(client, 4)
                if header is None:
                    break
                length = struct.unpack("<i", header)[0]
                # The command's name lies in the message's first bytes.
                start = receive_exactly(client, min(length, 64) - 4)
                if start is None:
                    break
                if b"insert\x00" in start:
                    inserts += 1
                    if number == cut_connection and inserts == cut_insert:
                        if cut_bytes > 64:
                            receive_exactly(client, min(cut_bytes, length) - 64)
                        break
                rest = receive_exactly(client, length - 4 - len(start))
                if rest is None:
                    break
                server.sendall(header + start + rest)
        except OSError:
            pass
        shut(client, server)

    number = 0
    while True:
        client, _ = listener.accept()
        number += 1
        server = socket.create_connection(("127.0.0.1", port))
        threading.Thread(target=replies, args=(server, client), daemon=True).start()
        threading.Thread(target=requests, args=(client, server, number), daemon=True).start()


def main():
    scenario = sys.argv[1]
    if scenario.startswith("cut-"):
        scenario_cut(*(int(part) for part in scenario.split("-")[1:]))
        return
    if scenario == "raw-legacy":
        scenario_raw(2)
    elif scenario == "raw-opmsg":
        scenario_raw(21)
    elif scenario == "huge-reply":
        scenario_huge_reply()
    elif scenario == "trickle":
        scenario_trickle()
    elif scenario == "reject-odd":
        scenario_reject_odd()
    elif scenario in SCRIPTS:
        scenario_script(scenario)
    else:
        server = msg_server() if scenario.startswith("msg_") else legacy_server()
        try:
            globals()["scenario_" + scenario](server)
        except SystemExit:
            raise
        except Exception as error:  # a request that never came, or came wrong
            fail("%s: %s" % (type(error).__name__, error))
        finally:
            server.stop()
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
