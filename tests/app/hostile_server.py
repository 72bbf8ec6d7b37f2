"""A server that misbehaves on purpose, for the fault-injection suite.

    hostile_server.py MODE

Prints its port on the first line, then takes connections until it is killed:
  silent         accepts and never answers
  forged-length  answers any request with a reply header that claims almost 2 GB, then data
  garbage        answers with a header that promises 1000 bytes, then 20 random ones, then
                 nothing
  trickle        answers with a valid handshake reply, one byte every 2 seconds
  stall-swap-PORT-SECONDS
                 passes every connection through to the MongoDB server on PORT, but once a
                 connection renamed a collection to a "_tarvelox_backup_" name, holds its next
                 renameCollection for SECONDS and then breaks the connection, the server never
                 seeing that rename
"""

import os
import socket
import struct
import sys
import threading
import time


def receive_message(connection):
    header = connection.recv(16)
    if len(header) < 4:
        return None
    length = struct.unpack("<i", header[:4])[0]
    body = header[4:]
    while len(body) < length - 4:
        chunk = connection.recv(length - 4 - len(body))
        if not chunk:
            break
        body += chunk
    return header[:4] + body


def handshake_reply(request):
    import bson
    request_id = struct.unpack("<i", request[4:8])[0]
    document = bson.encode({"ok": 1, "maxWireVersion": 21, "isWritablePrimary": True})
    body = struct.pack("<iqii", 0, 0, 0, 1) + document
    return struct.pack("<iiii", 16 + len(body), 7, request_id, 1) + body


def serve(connection, mode):
    try:
        if mode == "silent":
            while connection.recv(65536):
                pass
            return
        request = receive_message(connection)
        if request is None:
            return
        request_id = struct.unpack("<i", request[4:8])[0]
        if mode == "forged-length":
            connection.sendall(struct.pack("<iiii", 2000000000, 7, request_id, 1))
            for _ in range(2000):
                connection.sendall(b"\0" * 1048576)
        elif mode == "garbage":
            connection.sendall(struct.pack("<i", 1000) + os.urandom(20))
            while connection.recv(65536):
                pass
        elif mode == "trickle":
            for byte in handshake_reply(request):
                connection.sendall(bytes([byte]))
                time.sleep(2)
    except OSError:
        pass
    finally:
        connection.close()


def command_of(message):
    """The body document of an OP_MSG request, or None."""
    import bson
    if len(message) < 26 or struct.unpack("<i", message[12:16])[0] != 2013 or message[20] != 0:
        return None
    length = struct.unpack("<i", message[21:25])[0]
    return bson.decode(message[21:21 + length])


def stall_swap(client, port, seconds):
    server = socket.create_connection(("127.0.0.1", port))

    def shut():
        for side in (client, server):
            try:
                side.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def replies():
        try:
            while True:
                data = server.recv(65536)
                if not data:
                    break
                client.sendall(data)
        except OSError:
            pass
        shut()

    threading.Thread(target=replies, daemon=True).start()
    swapping = False
    try:
        while True:
            message = receive_message(client)
            if message is None:
                break
            command = command_of(message)
            if command and "renameCollection" in command:
                if swapping:
                    time.sleep(seconds)
                    break
                swapping = "_tarvelox_backup_" in command.get("to", "")
            server.sendall(message)
    except OSError:
        pass
    shut()


CUT = {"writes": 0, "cut": False}
CUT_LOCK = threading.Lock()


def cut_writes(client, port, writes):
    """Passes messages on to the server until the writes-th insert or update of all
    connections: that one reaches the server, its reply does not, and every connection
    breaks from then on, as when the server's host goes away mid-run."""
    server = socket.create_connection(("127.0.0.1", port))

    def shut():
        for side in (client, server):
            try:
                side.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def replies():
        try:
            while not CUT["cut"]:
                data = server.recv(65536)
                if not data or CUT["cut"]:
                    break
                client.sendall(data)
        except OSError:
            pass
        shut()

    threading.Thread(target=replies, daemon=True).start()
    try:
        while not CUT["cut"]:
            message = receive_message(client)
            if message is None:
                break
            command = command_of(message)
            last = False
            if command and ("insert" in command or "update" in command):
                with CUT_LOCK:
                    CUT["writes"] += 1
                    last = CUT["writes"] >= writes
            if last:
                CUT["cut"] = True
                server.sendall(message)
                # The server takes the write in; its answer is lost with the connection.
                time.sleep(0.3)
                break
            server.sendall(message)
    except OSError:
        pass
    shut()


def main():
    mode = sys.argv[1]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        if mode.startswith("cut-writes-"):
            port, writes = (int(part) for part in mode.split("-")[2:])
            if CUT["cut"]:
                connection.close()
                continue
            threading.Thread(target=cut_writes, args=(connection, port, writes),
                             daemon=True).start()
            continue
        if mode.startswith("stall-swap-"):
            port, seconds = (int(part) for part in mode.split("-")[2:])
            threading.Thread(target=stall_swap, args=(connection, port, seconds),
                             daemon=True).start()
            continue
        threading.Thread(target=serve, args=(connection, mode), daemon=True).start()


if __name__ == "__main__":
    main()
