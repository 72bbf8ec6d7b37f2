"""A server that misbehaves on purpose, for the fault-injection suite.

    hostile_server.py MODE

Prints its port on the first line, then takes connections until it is killed:
  silent         accepts and never answers
  forged-length  answers any request with a reply header that claims almost 2 GB, then data
  garbage        answers with a header that promises 1000 bytes, then 20 random ones, then
                 nothing
  trickle        answers with a valid handshake reply, one byte every 2 seconds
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


def main():
    mode = sys.argv[1]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, mode), daemon=True).start()


if __name__ == "__main__":
    main()
