"""Continuous replication: how fast tarvelox applies the binary log's changes, how late they
arrive, and what memory a huge transaction takes. Called by bench/run (or bench/replicate),
which builds the programs and starts the servers; everything comes as arguments and
environment:

    python3 replicate_bench.py WORK_DIR TARVELOX MONGO_SINK

Environment: the TARVELOX_BINLOG_MYSQL_* and TARVELOX_MONGO_MEMORY_* variables of
scripts/test-servers env, REPLICATE_ROWS (default 1000000: the backlog of each kind and the
rows of the one transaction), TARGET_ROWS (default 200000: the backlog of each kind into the
in-memory MongoDB server), LATENCY_SECONDS (default 20), LATENCY_RATE (default 1000 changes
a second) and LATENCY_WRITERS (default 4 connections that commit them).

What it measures, each run of tarvelox a process of its own (wall-clock time from its start,
logon and claims included, to its end; CPU as the kernel accounts it; peak resident set):
  - applied changes per second of each kind (insert, update, delete) into a MongoDB peer that
    discards them (mongo_sink: the client's own cost) and into the in-memory MongoDB server,
    each over a backlog of transactions of 10,000 rows written while the run was stopped
    (until=caughtup); the catch-up time over the sink's backlog of REPLICATE_ROWS changes;
  - the peak memory of the run that applies one transaction of REPLICATE_ROWS deletes;
  - commit-to-document latency at LATENCY_RATE single-row transactions a second: each row
    carries UNIX_TIMESTAMP(NOW(6)) of its statement, and a probe reading the in-memory server
    every 2 ms notes when each document arrives.
The last line is
    replicate: N changes/s, p50 X ms, p99 Y ms, rss M MB
N: changes a second into the sink over the three backlogs together; p50, p99: the latency;
rss: the peak of the one-transaction run.
"""
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

import MySQLdb
from pymongo import MongoClient

DATABASE = "tarvelox_bench_replicate"
CHUNK = 10000


def say(text):
    print("run: " + text, flush=True)


def environment(name, default=None):
    value = os.environ.get(name, default)
    if value is None:
        raise SystemExit("replicate_bench: %s is not set (eval \"$(scripts/test-servers env)\")"
                         % name)
    return value


def connect(database=DATABASE):
    options = {"db": database} if database else {}
    return MySQLdb.connect(host=environment("TARVELOX_BINLOG_MYSQL_HOST"),
                           port=int(environment("TARVELOX_BINLOG_MYSQL_PORT")),
                           user=environment("TARVELOX_BINLOG_MYSQL_USER"),
                           passwd=environment("TARVELOX_BINLOG_MYSQL_PASSWORD"),
                           autocommit=True, **options)


class Run:
    def __init__(self, elapsed, cpu, peak_kib):
        self.elapsed = elapsed
        self.cpu = cpu
        self.peak_kib = peak_kib


def measure(command):
    """Runs tarvelox to its end under /usr/bin/time, which reports the peak resident set of the
    program itself (a child of this Python process would start at Python's size)."""
    peak_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), "bench-peak-%d" % os.getpid())
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command,
                               stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    with open(peak_file, encoding="ascii") as text:
        peak_kib = int(text.read().split()[-1])
    os.remove(peak_file)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError("%s exited with %d" % (command[0], code))
    return Run(elapsed, usage.ru_utime + usage.ru_stime, peak_kib)


class Sink:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.terminate()
        final = self.process.stdout.read().strip()
        self.process.wait()
        return final


class Bench:
    def __init__(self, work, tarvelox, sink_program):
        self.work = work
        self.tarvelox = tarvelox
        self.rows = int(os.environ.get("REPLICATE_ROWS", "1000000"))
        self.target_rows = int(os.environ.get("TARGET_ROWS", "200000"))
        self.sink = Sink(sink_program)
        self.memory = (environment("TARVELOX_MONGO_MEMORY_HOST"),
                       int(environment("TARVELOX_MONGO_MEMORY_PORT")))
        server = connect(None)
        server.cursor().execute("DROP DATABASE IF EXISTS " + DATABASE)
        server.cursor().execute("CREATE DATABASE " + DATABASE)
        server.close()
        self.connection = connect()
        MongoClient(*self.memory).drop_database(DATABASE)

    def execute(self, statement):
        self.connection.cursor().execute(statement)

    def session(self, name):
        path = os.path.join(self.work, name + ".uld")
        with open(path, "w", encoding="utf-8") as session:
            session.write("[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
                          "DestType=MongoCollection\r\nSourceSchema=%s\r\nSourceTable=changes\r\n"
                          "Collection=%s\r\nLoadType=Replicate\r\nDestFields=_id|name|v|t\r\n"
                          % (DATABASE, name))
        return path

    def parameters(self, port, host="127.0.0.1"):
        return ["mysql_server=" + environment("TARVELOX_BINLOG_MYSQL_HOST"),
                "mysql_port=" + environment("TARVELOX_BINLOG_MYSQL_PORT"),
                "mysql_username=" + environment("TARVELOX_BINLOG_MYSQL_REPLICATION_USER"),
                "mysql_password=" + environment("TARVELOX_BINLOG_MYSQL_REPLICATION_PASSWORD"),
                "mysql_database=" + DATABASE, "mongo_host=" + host, "mongo_port=%d" % port,
                "mongo_database=" + DATABASE]

    def run(self, session, port, host="127.0.0.1", extra=()):
        log = os.path.join(self.work, "replicate.log")
        return measure([self.tarvelox, "session=" + session, "logfile=" + log, "until=caughtup"]
                       + self.parameters(port, host) + list(extra))

    def fresh_table(self):
        self.execute("DROP TABLE IF EXISTS changes")
        self.execute("CREATE TABLE changes (id INT PRIMARY KEY, name VARCHAR(40), v INT, "
                     "t DOUBLE)")

    def backlog(self, kind, rows):
        """Writes rows changes of the kind in transactions of CHUNK rows."""
        for first in range(1, rows + 1, CHUNK):
            last = min(rows, first + CHUNK - 1)
            if kind == "insert":
                self.execute("INSERT INTO changes SELECT seq, CONCAT('row ', seq), seq, 0 FROM "
                             "seq_%d_to_%d" % (first, last))
            elif kind == "update":
                self.execute("UPDATE changes SET v = v + 1, name = CONCAT('changed ', id) "
                             "WHERE id BETWEEN %d AND %d" % (first, last))
            else:
                self.execute("DELETE FROM changes WHERE id BETWEEN %d AND %d" % (first, last))

    def statements(self):
        """Update and delete statements the sink has taken."""
        client = MongoClient("127.0.0.1", self.sink.port, serverSelectionTimeoutMS=10000)
        try:
            return int(client.admin.command("sinkStats")["statements"])
        finally:
            client.close()

    def kinds(self, name, rows, port, host="127.0.0.1"):
        """Changes a second of each kind; the runs' wall-clock and CPU seconds together."""
        self.fresh_table()
        session = self.session(name)
        self.run(session, port, host, ["resnapshot=1"])
        rates = {}
        elapsed = 0.0
        cpu = 0.0
        for kind in ("insert", "update", "delete"):
            self.backlog(kind, rows)
            before = self.statements() if port == self.sink.port else 0
            result = self.run(session, port, host)
            # Besides the changes, the run stores its checkpoint (an update of one statement)
            # a few times.
            taken = self.statements() - before if port == self.sink.port else rows
            if not rows <= taken <= rows + 100:
                raise RuntimeError("%s %s: the sink took %d statements for %d changes"
                                   % (name, kind, taken, rows))
            rates[kind] = rows / result.elapsed
            elapsed += result.elapsed
            cpu += result.cpu
            say("%s %s: %d changes in %.2f s, %.0f changes/s, cpu %.2f us/change, rss %d MB"
                % (name, kind, rows, result.elapsed, rates[kind], result.cpu / rows * 1e6,
                   result.peak_kib // 1024))
        return rates, elapsed, cpu

    def one_transaction(self):
        """The peak memory of the run that applies one transaction of self.rows deletes."""
        self.fresh_table()
        session = self.session("transaction")
        self.execute("INSERT INTO changes SELECT seq, CONCAT('row ', seq), seq, 0 FROM seq_1_to_%d"
                     % self.rows)
        self.run(session, self.sink.port, extra=["resnapshot=1"])
        self.execute("DELETE FROM changes")
        result = self.run(session, self.sink.port)
        say("one transaction of %d deletes: %.2f s, rss %d MB"
            % (self.rows, result.elapsed, result.peak_kib // 1024))
        return result.peak_kib // 1024

    def latency(self):
        seconds = float(os.environ.get("LATENCY_SECONDS", "20"))
        rate = float(os.environ.get("LATENCY_RATE", "1000"))
        self.fresh_table()
        session = self.session("latency")
        self.run(session, self.memory[1], self.memory[0], ["resnapshot=1"])
        log = os.path.join(self.work, "latency.log")
        process = subprocess.Popen([self.tarvelox, "session=" + session, "logfile=" + log]
                                   + self.parameters(self.memory[1], self.memory[0]),
                                   stdout=subprocess.DEVNULL)
        collection = MongoClient(*self.memory)[DATABASE]["latency"]
        arrived = {}
        written = [0]
        done = threading.Event()

        def probe():
            # Rows commit nearly in their ids' order across the writers: the probe asks for the
            # documents above the highest id below which all have arrived.
            low = 0
            while not done.is_set() or len(arrived) < written[0]:
                for document in collection.find({"_id": {"$gt": low}}, {"t": 1}):
                    if document["_id"] not in arrived:
                        arrived[document["_id"]] = time.time() - document["t"]
                while low + 1 in arrived:
                    low += 1
                time.sleep(0.002)

        # The run has opened its stream once its snapshot is in place.
        time.sleep(2)
        reader = threading.Thread(target=probe)
        reader.start()
        count = int(seconds * rate)
        writers = int(os.environ.get("LATENCY_WRITERS", "4"))
        start = time.monotonic()
        lock = threading.Lock()

        def write(first):
            # Each connection commits every writers-th row on its own schedule, so that the
            # rows come at the rate whatever one commit takes.
            cursor = connect().cursor()
            for index in range(first, count + 1, writers):
                pause = start + index / rate - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
                cursor.execute("INSERT INTO changes VALUES (%d, 'row', %d, "
                               "UNIX_TIMESTAMP(NOW(6)))" % (index, index))
                with lock:
                    written[0] += 1

        threads = [threading.Thread(target=write, args=(first,))
                   for first in range(1, writers + 1)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        done.set()
        reader.join(timeout=60)
        process.send_signal(signal.SIGTERM)
        process.wait()
        if len(arrived) < count:
            raise RuntimeError("latency: %d of %d documents arrived" % (len(arrived), count))
        delays = sorted(arrived.values())
        p50 = delays[len(delays) // 2] * 1000
        p99 = delays[int(len(delays) * 0.99)] * 1000
        achieved = count / (time.monotonic() - start)
        say("latency at %.0f changes/s (%d single-row transactions): p50 %.1f ms, p99 %.1f ms, "
            "max %.1f ms" % (achieved, count, p50, p99, delays[-1] * 1000))
        return p50, p99

    def main(self):
        say("replication: %d changes of each kind into the discarding sink, %d into the "
            "in-memory MongoDB server" % (self.rows, self.target_rows))
        rates, elapsed, cpu = self.kinds("sink", self.rows, self.sink.port)
        say("catch-up over a backlog of %d changes of each kind: insert %.1f s, update %.1f s, "
            "delete %.1f s" % (self.rows, self.rows / rates["insert"],
                               self.rows / rates["update"], self.rows / rates["delete"]))
        overall = 3 * self.rows / elapsed
        say("sink: %.0f changes/s over the three backlogs, %.0f changes per CPU second"
            % (overall, 3 * self.rows / cpu))
        self.kinds("target", self.target_rows, self.memory[1], self.memory[0])
        rss = self.one_transaction()
        p50, p99 = self.latency()
        say(self.sink.stop())
        self.connection.cursor().execute("DROP DATABASE " + DATABASE)
        MongoClient(*self.memory).drop_database(DATABASE)
        print("replicate: %.0f changes/s, p50 %.1f ms, p99 %.1f ms, rss %d MB"
              % (overall, p50, p99, rss), flush=True)


if __name__ == "__main__":
    work, tarvelox, sink = sys.argv[1:4]
    bench = Bench(work, tarvelox, sink)
    try:
        bench.main()
    finally:
        if bench.sink.process.poll() is None:
            bench.sink.stop()
